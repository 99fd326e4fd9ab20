#!/usr/bin/env bash
# Native build: the library, the command-line tool, every test (the
# examples and the Python package's tests among them, the C# sample under
# mono), and the check that the shared library exports exactly its
# functions, and the check that every source file keeps the pinned format.
# packages: cmake g++ make libgtest-dev libtiff-dev binutils pkg-config libpng-dev libjpeg62-turbo-dev nlohmann-json3-dev clang-format git libcairo2-dev fonts-dejavu-core libxml2-dev poppler-utils help2man python3-skimage python3-numpy python3-pytest mono-mcs mono-runtime libopencv-dev libcli11-dev python3-jsonschema
set -eu
cd "$(dirname "$0")/../.."
scripts/format --check
cmake --preset native >/dev/null
cmake --build --preset native -j"$(nproc)"
ctest --preset native -j"$(nproc)"
