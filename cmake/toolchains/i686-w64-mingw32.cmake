# 32-bit Windows, cross-built with mingw-w64 (POSIX thread model), the
# target the acquisition host actually loads. Programs built for tests run
# under Wine in a prefix of the build directory's own (wine-run.sh).
set(CMAKE_SYSTEM_PROCESSOR i686)
set(vornelfocus_triplet i686-w64-mingw32)
set(vornelfocus_wine_options "")
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
