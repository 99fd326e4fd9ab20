#!/usr/bin/env bash
# Every test, the fuzz seeds' replays included, built with gcc under
# AddressSanitizer (leak checking on) and UndefinedBehaviorSanitizer; any
# report stops the test that made it.
# packages: cmake g++ make libgtest-dev libtiff-dev libpng-dev pkg-config libcairo2-dev fonts-dejavu-core libxml2-dev poppler-utils python3-skimage
set -eu
cd "$(dirname "$0")/../.."
cmake --preset asan >/dev/null
cmake --build --preset asan -j"$(nproc)"
ctest --preset asan -j"$(nproc)"
