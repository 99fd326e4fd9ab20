# 32-bit x86 Linux (i386 ABI, SSE2 arithmetic from VornelfocusFlags).
#
# Test programs run natively when the kernel runs i386 programs and the
# i386 loader and C++ runtime are installed (libc6:i386, libstdc++6:i386);
# otherwise under qemu-i386-static with the cross toolchain's libraries.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(CMAKE_C_COMPILER i686-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)

set(vornelfocus_triplet i686-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/cross-root.cmake)

# The loader is itself an i386 program: if it runs, so do ours.
execute_process(COMMAND /lib/ld-linux.so.2 --version
  RESULT_VARIABLE vornelfocus_i386_loader_result OUTPUT_QUIET ERROR_QUIET)
if(vornelfocus_i386_loader_result EQUAL 0 AND EXISTS /usr/lib/i386-linux-gnu/libstdc++.so.6)
  set(vornelfocus_i386_runner "")
else()
  set(vornelfocus_i386_runner "qemu-i386-static;-L;/usr/i686-linux-gnu")
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR "${vornelfocus_i386_runner}" CACHE STRING
  "How test programs run: empty for natively")
