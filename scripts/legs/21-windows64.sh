#!/usr/bin/env bash
# 64-bit Windows: vornelfocus.dll and both import libraries cross-built
# with mingw-w64 for x64; the checks of its export and import tables; the
# whole test suite (the determinism digests included) and the three host
# programs (mingw-w64 loader and linked, and the one built with clang for
# x86_64-pc-windows-msvc and lld-link) under Wine's 64-bit loader.
# packages: cmake make googletest g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64 clang-14 lld-14 llvm-14
set -eu
cd "$(dirname "$0")/../.."
cmake --preset windows64 >/dev/null
cmake --build --preset windows64 -j"$(nproc)"

# A fresh prefix takes a while to start: create it once, before the tests,
# and stop its server when the leg ends.
prefix="$PWD/build/windows64/wineprefix"
trap 'WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true' EXIT
start=$(date +%s)
cmake/toolchains/wine-run.sh --64 "$prefix"
echo "wine prefix ready ($(( $(date +%s) - start )) s)"

# Under a heavily loaded machine Wine has been seen to crash a test program
# at process exit, after every check in it had passed; a failing test gets
# one more run, and one that fails twice fails the leg.
ctest --preset windows64 -j"$(nproc)" --repeat until-pass:2
