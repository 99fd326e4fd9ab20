# What both Windows toolchains share: mingw-w64's POSIX-thread compilers
# and binutils for vornelfocus_triplet, set by the including file, and test
# programs run under Wine in a prefix of the build directory's own
# (wine-run.sh, with vornelfocus_wine_options before the prefix).
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${vornelfocus_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${vornelfocus_triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${vornelfocus_triplet}-windres)
set(CMAKE_DLLTOOL ${vornelfocus_triplet}-dlltool)
set(CMAKE_OBJDUMP ${vornelfocus_triplet}-objdump)

include(${CMAKE_CURRENT_LIST_DIR}/cross-root.cmake)

# Every program links the compiler's runtime statically, so it needs no
# mingw DLL beside it (libgcc, libstdc++, winpthread).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/wine-run.sh")
list(APPEND CMAKE_CROSSCOMPILING_EMULATOR ${vornelfocus_wine_options} "${CMAKE_BINARY_DIR}/wineprefix")
