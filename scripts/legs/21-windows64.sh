#!/usr/bin/env bash
# 64-bit Windows: vornelfocus.dll, vornelfocus.exe (JPEG and pictures, as
# the 32-bit leg's) and both import libraries cross-built
# with mingw-w64 for x64; the checks of its export and import tables; the
# whole test suite (the determinism digests included) and the three host
# programs (mingw-w64 loader and linked, and the one built with clang for
# x86_64-pc-windows-msvc and lld-link) under Wine's 64-bit loader.
# packages: cmake make googletest g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64 clang-14 lld-14 llvm-14 libz-mingw-w64-dev dpkg-dev nlohmann-json3-dev libcli11-dev fonts-wine fonts-dejavu-core poppler-utils
set -eu
exec "$(dirname "$0")/../lib/windows-leg.sh" windows64 --64
