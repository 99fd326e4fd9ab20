# Shared by the toolchain files: libraries, headers and packages come from
# the target's own root (/usr/<triplet>), programs from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${vornelfocus_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
