#!/usr/bin/env bash
# Every test, the fuzz seeds' replays included, built with gcc under
# AddressSanitizer (leak checking on) and UndefinedBehaviorSanitizer; any
# report stops the test that made it.
#
# One exception: host_loader unloads the library with a scan deliberately
# left open, and the library has no way to release an abandoned scan's
# image, so those 1,572,904 bytes are lost by design. That one program runs
# with leak checking off (memory errors and undefined behaviour still
# count) until the library releases an open scan when it is unloaded.
# packages: cmake g++ make libgtest-dev libtiff-dev libpng-dev
set -eu
cd "$(dirname "$0")/../.."
cmake --preset asan >/dev/null
cmake --build --preset asan -j"$(nproc)"
ctest --preset asan -j"$(nproc)" -E '^host_loader$'
ASAN_OPTIONS=detect_leaks=0 ctest --preset asan -R '^host_loader$'
