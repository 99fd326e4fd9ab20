# 64-bit Windows, cross-built with mingw-w64 (POSIX thread model), for a
# host ported to x64. One calling convention there, so the exports carry
# plain names by themselves. Programs built for tests run under Wine's
# 64-bit loader in a 64-bit prefix of the build directory's own.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_DLLTOOL x86_64-w64-mingw32-dlltool)
set(CMAKE_OBJDUMP x86_64-w64-mingw32-objdump)

set(vornelfocus_triplet x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/cross-root.cmake)

# Every program links the compiler's runtime statically, so it needs no
# mingw DLL beside it (libgcc, libstdc++, winpthread).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/wine-run.sh;--64;${CMAKE_BINARY_DIR}/wineprefix")
