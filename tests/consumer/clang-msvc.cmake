# A toolchain of Microsoft's kind without Visual Studio: clang for
# VORNELFOCUS_MSVC_TARGET (i686-pc-windows-msvc or x86_64-pc-windows-msvc),
# linked by lld-link. There is no MSVC C runtime here, so CMake's compiler
# checks build a static library instead of a program, and programs bring
# their own entry point (tests/consumer/msvc-host).
set(CMAKE_SYSTEM_NAME Windows)
if(VORNELFOCUS_MSVC_TARGET MATCHES "^x86_64")
  set(CMAKE_SYSTEM_PROCESSOR AMD64)
else()
  set(CMAKE_SYSTEM_PROCESSOR X86)
endif()
set(CMAKE_C_COMPILER clang)
set(CMAKE_C_COMPILER_TARGET "${VORNELFOCUS_MSVC_TARGET}")
set(CMAKE_C_FLAGS_INIT "-ffreestanding -mno-stack-arg-probe")
# CMake links through clang with -fuse-ld=lld-link; none of the system's
# import libraries but those a program names itself.
set(CMAKE_C_STANDARD_LIBRARIES "" CACHE STRING "")
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VORNELFOCUS_MSVC_TARGET)
