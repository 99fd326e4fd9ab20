#!/usr/bin/env bash
# Native build: the library, the command-line tool, every test, and the
# check that the shared library exports exactly its functions.
# packages: cmake g++ make libgtest-dev libtiff-dev binutils pkg-config libpng-dev nlohmann-json3-dev
set -eu
cd "$(dirname "$0")/../.."
cmake --preset native >/dev/null
cmake --build --preset native -j"$(nproc)"
ctest --preset native -j"$(nproc)"
