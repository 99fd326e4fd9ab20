#!/usr/bin/env bash
# 32-bit Windows: vornelfocus.dll, the tool vornelfocus.exe (libtiff,
# libpng, libjpeg-turbo, pixman and cairo built from Debian's sources: it
# reads JPEG and draws its pictures, text through Wine's fonts and the
# build machine's DejaVu Sans; its PDF text read back with pdftotext) and
# both import libraries (mingw-w64's dlltool, LLVM's dlltool) cross-built;
# the checks of its export
# and import tables; the whole test suite and the three host programs
# (mingw-w64 loader and linked, and the one built with clang for
# i686-pc-windows-msvc and lld-link) under Wine.
# packages: cmake make googletest g++-mingw-w64-i686-posix binutils-mingw-w64-i686 wine wine32:i386 clang-14 lld-14 llvm-14 libz-mingw-w64-dev dpkg-dev nlohmann-json3-dev libcli11-dev fonts-wine fonts-dejavu-core poppler-utils
# architectures: i386
set -eu
exec "$(dirname "$0")/../lib/windows-leg.sh" windows
