#!/usr/bin/env bash
# Packages: builds the .deb and the 32-bit Windows zip (scripts/package), then
# takes each in as a host project would, from its unpacked files alone: the
# exact file layout, the CMake package through find_package, the pkg-config
# file. The zip's DLL and import library are linked by hosts built with
# mingw-w64 and run under Wine, which also load the DLL by name.
# packages: cmake g++ gcc make binutils dpkg-dev file pkg-config libpng-dev libtiff-dev libcairo2-dev fonts-dejavu-core gcc-mingw-w64-i686-posix g++-mingw-w64-i686-posix binutils-mingw-w64-i686 wine wine32:i386
# architectures: i386
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"

scripts/package

cache_value() { sed -n "s/^$1:[A-Z]*=//p" "$2"; }
version=$(cache_value CMAKE_PROJECT_VERSION build/package-deb/CMakeCache.txt)
libdir=$(cache_value CMAKE_INSTALL_LIBDIR build/package-deb/CMakeCache.txt)
work="$root/build/package-check"
rm -rf "$work"
mkdir -p "$work"
check() { cmake -DVERSION="$version" "$@" -P tests/consumer/check.cmake; }

echo "--- the .deb"
deb="build/packages/vornelfocus_${version}_$(dpkg --print-architecture).deb"
[ "$(dpkg-deb -f "$deb" Package)" = vornelfocus ]
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ]
dpkg-deb -f "$deb" Depends | grep -q 'libc6' || { echo "the .deb does not depend on libc6" >&2; exit 1; }
dpkg-deb -x "$deb" "$work/deb"
usr="$work/deb/usr"
check -DSTEP=layout -DPREFIX="$usr" -DLIBDIR="$libdir" -DCONFIG=release -DTOOL=ON \
  -DLAYOUT=tests/consumer/layout-linux.txt
check -DSTEP=find_package -DPREFIX="$usr" -DLIBDIR="$libdir" -DWORK="$work/deb-host" -DREADELF=readelf
check -DSTEP=reject_major -DPREFIX="$usr" -DLIBDIR="$libdir" -DWORK="$work/deb-host"
check -DSTEP=pkg_config -DPREFIX="$usr" -DLIBDIR="$libdir" -DWORK="$work/deb-host"

echo "--- the Windows zip"
(cd "$work" && cmake -E tar xf "$root/build/packages/vornelfocus-${version}-win32.zip")
zip="$work/vornelfocus-${version}-win32"
# One Wine prefix for every run, kept between runs of the leg.
wine="$root/cmake/toolchains/wine-run.sh;$root/build/package-wine"
check -DSTEP=layout -DPREFIX="$zip" -DCONFIG=release -DLAYOUT=tests/consumer/layout-windows.txt
check -DSTEP=find_package -DPREFIX="$zip" -DWORK="$work/zip-host" \
  -DTOOLCHAIN="$root/cmake/toolchains/i686-w64-mingw32.cmake" -DEMULATOR="$wine"
check -DSTEP=pkg_config -DPREFIX="$zip" -DWORK="$work/zip-host" \
  -DC_COMPILER=i686-w64-mingw32-gcc-posix -DEMULATOR="$wine"
