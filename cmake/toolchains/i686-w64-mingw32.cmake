# 32-bit Windows, cross-built with mingw-w64 (POSIX thread model), the
# target the acquisition host actually loads. Programs built for tests run
# under Wine in a prefix of the build directory's own (wine-run.sh).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
set(CMAKE_DLLTOOL i686-w64-mingw32-dlltool)
set(CMAKE_OBJDUMP i686-w64-mingw32-objdump)

set(vornelfocus_triplet i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/cross-root.cmake)

# Every program links the compiler's runtime statically, so it needs no
# mingw DLL beside it (libgcc, libstdc++, winpthread).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/wine-run.sh;${CMAKE_BINARY_DIR}/wineprefix")
