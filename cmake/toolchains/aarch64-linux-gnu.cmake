# 64-bit Arm Linux. GCC fuses a*b+c into one rounding on this target unless
# told not to, which VornelfocusFlags does (-ffp-contract=off). Test
# programs run under qemu-aarch64-static with the cross toolchain's
# libraries.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

set(vornelfocus_triplet aarch64-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/cross-root.cmake)

set(CMAKE_CROSSCOMPILING_EMULATOR "qemu-aarch64-static;-L;/usr/aarch64-linux-gnu")
