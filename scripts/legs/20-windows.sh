#!/usr/bin/env bash
# 32-bit Windows: vornelfocus.dll and its import library cross-built with
# mingw-w64; the checks of its export and import tables; the whole test
# suite and both host programs under Wine.
# packages: cmake make googletest g++-mingw-w64-i686-posix binutils-mingw-w64-i686 wine wine32:i386
# architectures: i386
set -eu
cd "$(dirname "$0")/../.."
cmake --preset windows >/dev/null
cmake --build --preset windows -j"$(nproc)"

# A fresh prefix takes a while to start: create it once, before the tests,
# and stop its server when the leg ends.
prefix="$PWD/build/windows/wineprefix"
trap 'WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true' EXIT
start=$(date +%s)
cmake/toolchains/wine-run.sh "$prefix"
echo "wine prefix ready ($(( $(date +%s) - start )) s)"

ctest --preset windows -j"$(nproc)"
