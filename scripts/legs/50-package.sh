#!/usr/bin/env bash
# Packages: builds the Debian packages and both Windows zips
# (scripts/package), then takes each in as a host project would, from its
# unpacked files alone.
#
# Debian: lintian finds no error and no warning; the four packages hold
# exactly their files, the library's depends on libc alone; installed
# together into a clean root (dpkg -x), the consumer is built against them
# (CMake package, pkg-config with the plain /usr paths of its file), the
# tool runs from them, the Python module's tests pass against them, and
# both manual pages render. The Python package installs offline with pip
# from the source tree.
#
# Windows, 32- and 64-bit: the exact file layout of the zip (examples
# included), every file its README names inside it; the CMake
# package and the pkg-config file taken by hosts built with mingw-w64, and
# the CMake package by a host built with clang for the msvc target and
# lld-link, which must be handed vornelfocus.lib; each run under Wine (the
# 64-bit ones by its 64-bit loader), also loading the DLL by name; the
# zip's tool, vornelfocus.exe, run under Wine, drawing its picture.
# packages: cmake g++ gcc make binutils dpkg-dev debhelper dh-python python3-all python3-setuptools python3-numpy python3-pytest python3-pip python3-venv man-db groff-base lintian help2man git file pkg-config libpng-dev libjpeg62-turbo-dev libtiff-dev libcairo2-dev libfontconfig-dev fonts-dejavu-core libgtest-dev nlohmann-json3-dev libxml2-dev poppler-utils gcc-mingw-w64-i686-posix g++-mingw-w64-i686-posix binutils-mingw-w64-i686 gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine32:i386 wine64 clang-14 lld-14 llvm-14 python3-skimage libopencv-dev libcli11-dev libz-mingw-w64-dev fonts-wine
# architectures: i386
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"

scripts/package

cache_value() { sed -n "s/^$1:[A-Z]*=//p" "$2"; }
version=$(cache_value CMAKE_PROJECT_VERSION build/package-zip/CMakeCache.txt)
work="$root/build/package-check"
rm -rf "$work"
mkdir -p "$work"
check() { cmake -DVERSION="$version" "$@" -P tests/consumer/check.cmake; }
packages=build/packages

echo "--- the Debian packages"
arch=$(dpkg --print-architecture)
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
changelog_version=$(dpkg-parsechangelog -l debian/changelog -S Version)
if [ "$changelog_version" != "$version" ]; then
  echo "debian/changelog says $changelog_version, include/vornelfocus.h $version" >&2
  exit 1
fi
# The source package and every binary package of the build, through its
# .changes file. Lintian's
# notice that it runs as root (as CI does) is no finding.
lintian_status=0
lintian_output=$(lintian --fail-on error,warning "$packages/vornelfocus_${version}_${arch}.changes" 2>&1) \
  || lintian_status=$?
lintian_output=$(grep -v '^running with root privileges' <<<"$lintian_output" || true)
[ -z "$lintian_output" ] || echo "$lintian_output"
if [ "$lintian_status" -ne 0 ]; then
  echo "lintian found errors or warnings" >&2
  exit 1
fi
echo "lintian: no error, no warning"

debroot="$work/debian-root"
for package in libvornelfocus1 libvornelfocus-dev vornelfocus-tools python3-vornelfocus; do
  deb="$packages/${package}_${version}_${arch}.deb"
  [ "$package" != python3-vornelfocus ] || deb="$packages/${package}_${version}_all.deb"
  [ "$(dpkg-deb -f "$deb" Version)" = "$version" ]
  dpkg-deb -x "$deb" "$work/$package"
  check -DSTEP=layout -DPREFIX="$work/$package" -DPACKAGE="$package" -DLIBDIR="usr/lib/$multiarch" \
    -DCONFIG=none -DLAYOUT=tests/consumer/layout-debian.txt
  dpkg-deb -x "$deb" "$debroot"
done
depends=$(dpkg-deb -f "$packages/libvornelfocus1_${version}_${arch}.deb" Depends)
if ! [[ "$depends" =~ ^libc6\ \(\>=\ [0-9.]+\)$ ]]; then
  echo "libvornelfocus1 depends on more than libc6: $depends" >&2
  exit 1
fi
echo "libvornelfocus1 depends on: $depends"

usr="$debroot/usr"
libdir="lib/$multiarch"
check -DSTEP=find_package -DPREFIX="$usr" -DLIBDIR="$libdir" -DWORK="$work/deb-host" -DREADELF=readelf
check -DSTEP=reject_major -DPREFIX="$usr" -DLIBDIR="$libdir" -DWORK="$work/deb-host"
# The packaged file names /usr itself, whose folders pkg-config leaves out
# of the flags; in the unpacked root it is read as if that root were /.
if ! grep -qx 'prefix=/usr' "$usr/$libdir/pkgconfig/vornelfocus.pc"; then
  echo "the packaged vornelfocus.pc does not say prefix=/usr:" >&2
  cat "$usr/$libdir/pkgconfig/vornelfocus.pc" >&2
  exit 1
fi
PKG_CONFIG_SYSROOT_DIR="$debroot" PKG_CONFIG_ALLOW_SYSTEM_CFLAGS=1 PKG_CONFIG_ALLOW_SYSTEM_LIBS=1 \
  check -DSTEP=pkg_config -DPREFIX="$usr" -DLIBDIR="$libdir" -DWORK="$work/deb-host"
# The tool from the packages alone: its built-in demo, and a peak of five
# samples whose answer is known.
"$usr/bin/vornelfocus" demo >"$work/tool-demo.txt"
"$usr/bin/vornelfocus" peak 0 10 10 50 20 90 30 60 40 20 >"$work/tool-peak.txt"
grep -qw 21 "$work/tool-peak.txt" || { echo "the packaged tool's peak is not 21:" >&2; cat "$work/tool-peak.txt" >&2; exit 1; }
echo "the packaged tool runs (demo, peak 21)"

# The manual pages render without a warning from man or groff.
for page in man1/vornelfocus.1.gz man3/vornelfocus.3.gz; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$usr/share/man/$page" 2>&1 >/dev/null)
  if [ -n "$warnings" ]; then
    echo "$page: $warnings" >&2
    exit 1
  fi
  LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$usr/share/man/$page" | grep -q '^SEE ALSO'
done
echo "the manual pages render: vornelfocus(1), vornelfocus(3)"

# The Python module from its package, on the library from its package.
VORNELFOCUS_LIBRARY="$usr/$libdir/libvornelfocus.so.1" PYTHONPATH="$usr/lib/python3/dist-packages" \
  VORNELFOCUS_HEADER="$usr/include/vornelfocus.h" PYTHONDONTWRITEBYTECODE=1 \
  /usr/bin/python3 -m pytest -q -p no:cacheprovider python/tests
# pip, offline, into a virtual environment that sees Debian's numpy, from a
# copy of the folders it reads (pip builds in the tree it is given).
mkdir -p "$work/pip-source"
cp -r python include "$work/pip-source/"
/usr/bin/python3 -m venv --system-site-packages "$work/venv"
"$work/venv/bin/pip" install --quiet --no-index --no-build-isolation "$work/pip-source/python"
VORNELFOCUS_LIBRARY="$usr/$libdir/libvornelfocus.so.1" "$work/venv/bin/python" -c \
  'import vornelfocus; assert vornelfocus.best_setting([0, 10, 20, 30, 40], [10, 50, 90, 60, 20]) == 21'
echo "the Python module runs from its package and from pip"

# One Wine prefix a kind, kept between runs of the leg; their servers are
# stopped when the leg ends.
wine32="$root/cmake/toolchains/wine-run.sh;$root/build/package-wine"
wine64="$root/cmake/toolchains/wine-run.sh;--64;$root/build/package-wine64"
trap 'for p in "$root/build/package-wine" "$root/build/package-wine64"; do WINEPREFIX="$p" wineserver -k 2>/dev/null || true; done' EXIT
for bits in 32 64; do
  echo "--- the ${bits}-bit Windows zip"
  if [ "$bits" = 32 ]; then
    name=win32 triplet=i686-w64-mingw32 msvc=i686-pc-windows-msvc wine=$wine32
  else
    name=win64 triplet=x86_64-w64-mingw32 msvc=x86_64-pc-windows-msvc wine=$wine64
  fi
  (cd "$work" && cmake -E tar xf "$root/$packages/vornelfocus-${version}-${name}.zip")
  zip="$work/vornelfocus-${version}-${name}"
  check -DSTEP=layout -DPREFIX="$zip" -DCONFIG=release -DLAYOUT=tests/consumer/layout-windows.txt
  # The zip's README speaks of what is in the zip: every file or folder it
  # names is there, and it sends no one to the source tree.
  for named in $(grep -o '`\(bin\|include\|lib\|doc\|examples\)/[^` ]*`' "$zip/README.md" | tr -d '`' | sort -u); do
    [ -e "$zip/$named" ] || { echo "the ${bits}-bit zip's README names $named, which it does not hold" >&2; exit 1; }
  done
  if grep -qi 'source tree' "$zip/README.md"; then
    echo "the ${bits}-bit zip's README speaks of the source tree" >&2
    exit 1
  fi
  check -DSTEP=find_package -DPREFIX="$zip" -DWORK="$work/$name-host" \
    -DTOOLCHAIN="$root/cmake/toolchains/$triplet.cmake" -DEMULATOR="$wine"
  check -DSTEP=pkg_config -DPREFIX="$zip" -DWORK="$work/$name-host" \
    -DC_COMPILER="$triplet-gcc-posix" -DEMULATOR="$wine"
  check -DSTEP=msvc_host -DPREFIX="$zip" -DWORK="$work/$name-host" -DMSVC_TARGET="$msvc" \
    -DEMULATOR="$wine"
  # The zip's tool, from the zip alone: the same peak, and its picture
  # drawn (a PNG file).
  IFS=';' read -r -a run <<<"$wine"
  "${run[@]}" "$zip/bin/vornelfocus.exe" peak 0 10 10 50 20 90 30 60 40 20 >"$work/$name-peak.txt"
  grep -qw 21 "$work/$name-peak.txt" || { echo "the ${bits}-bit zip's tool's peak is not 21" >&2; exit 1; }
  rm -f "$work/$name-peak.png"
  status=0
  (cd "$work" && "${run[@]}" "$zip/bin/vornelfocus.exe" peak 0 10 10 50 20 90 30 60 40 20 \
    --report "$name-peak.png" >/dev/null 2>"$work/$name-report.txt") || status=$?
  [ "$status" -eq 0 ] && [ "$(head -c 8 "$work/$name-peak.png" 2>/dev/null | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || {
    echo "the ${bits}-bit zip's tool drew no picture (exit $status)" >&2; cat "$work/$name-report.txt" >&2; exit 1; }
  echo "the ${bits}-bit zip's tool runs (peak 21; its picture drawn)"
done
