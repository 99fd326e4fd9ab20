# 64-bit Windows, cross-built with mingw-w64 (POSIX thread model), for a
# host ported to x64. One calling convention there, so the exports carry
# plain names by themselves. Programs built for tests run under Wine's
# 64-bit loader in a 64-bit prefix of the build directory's own.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(vornelfocus_triplet x86_64-w64-mingw32)
set(vornelfocus_wine_options --64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
