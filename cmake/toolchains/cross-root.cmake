# Shared by the toolchain files: libraries, headers and packages come from
# the target's own root (/usr/<triplet>), programs from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${vornelfocus_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Libraries built for the target outside the system's root (the Windows
# tool's libtiff and libpng: scripts/lib/windows-deps.sh) are found there too.
# They are static, and so is the zlib they are found with.
if(VORNELFOCUS_CROSS_DEPS)
  list(APPEND CMAKE_FIND_ROOT_PATH ${VORNELFOCUS_CROSS_DEPS})
  set(ZLIB_USE_STATIC_LIBS ON)
endif()
