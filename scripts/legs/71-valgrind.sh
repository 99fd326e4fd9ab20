#!/usr/bin/env bash
# Every test under valgrind memcheck: CTest starts each test program through
# valgrind (the valgrind preset makes it the tests' launcher), and a test
# fails on any memory error and on any byte lost or still reachable at exit.
# packages: cmake g++ make libgtest-dev libtiff-dev libpng-dev libjpeg62-turbo-dev valgrind pkg-config libcairo2-dev fonts-dejavu-core libxml2-dev poppler-utils python3-skimage libopencv-dev libcli11-dev nlohmann-json3-dev
set -eu
cd "$(dirname "$0")/../.."
cmake --preset valgrind >/dev/null
cmake --build --preset valgrind -j"$(nproc)"
ctest --preset valgrind -j"$(nproc)"
