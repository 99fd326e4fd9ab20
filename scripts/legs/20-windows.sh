#!/usr/bin/env bash
# 32-bit Windows: vornelfocus.dll and both import libraries (mingw-w64's
# dlltool, LLVM's dlltool) cross-built; the checks of its export and import
# tables; the whole test suite and the three host programs (mingw-w64 loader
# and linked, and the one built with clang for i686-pc-windows-msvc and
# lld-link) under Wine.
# packages: cmake make googletest g++-mingw-w64-i686-posix binutils-mingw-w64-i686 wine wine32:i386 clang-14 lld-14 llvm-14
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

# Under a heavily loaded machine Wine has been seen to crash a test program
# at process exit, after every check in it had passed; a failing test gets
# one more run, and one that fails twice fails the leg.
ctest --preset windows -j"$(nproc)" --repeat until-pass:2
