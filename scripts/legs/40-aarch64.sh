#!/usr/bin/env bash
# 64-bit Arm Linux, where GCC would fuse a*b+c unless told not to: the whole
# test suite, the host programs and the export check, under qemu-aarch64.
# packages: cmake make googletest g++-aarch64-linux-gnu qemu-user-static
set -eu
cd "$(dirname "$0")/../.."
cmake --preset aarch64 >/dev/null
cmake --build --preset aarch64 -j"$(nproc)"
ctest --preset aarch64 -j"$(nproc)"
