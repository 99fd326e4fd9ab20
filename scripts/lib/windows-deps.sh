#!/usr/bin/env bash
# The libraries the Windows tool decodes captures with, built for one
# mingw-w64 target from Debian's own source packages:
#
#   scripts/lib/windows-deps.sh TRIPLET     (i686-w64-mingw32, x86_64-w64-mingw32;
#                                            i686-linux-gnu for the i386 leg's
#                                            replay of the tool's readers)
#
# libtiff (its zlib codecs: deflate and pixarlog, besides LZW, PackBits and
# the other built-in ones) and libpng, static, into build/windows-deps/TRIPLET,
# with the header-only libraries the tool is written with (nlohmann-json,
# CLI11) copied beside them; zlib is Debian's own mingw-w64 build
# (libz-mingw-w64-dev), static, and inside libtiff's archive too. The toolchain files look there when
# VORNELFOCUS_CROSS_DEPS names the folder (the Windows presets and the zips
# do). The sources come from the Debian archive (apt-get source, with
# an apt configuration of its own under build/windows-deps/apt, whose deb-src
# entries are the machine's binary ones; the machine's own configuration and
# lists are only read, never written); a security update
# that the archive's pool does not hold yet falls back to the newest one it
# does. Done once: a finished folder is kept.
set -eu
triplet=$1
root="$(cd "$(dirname "$0")/../.." && pwd)"
deps="$root/build/windows-deps"
prefix="$deps/$triplet"
[ -f "$prefix/.done" ] && exit 0

# apt with a configuration of its own under $deps/apt: its own source
# entries (the machine's binary entries, read, as deb-src), lists and cache;
# the machine's configuration and lists are left as they are. Its lists are
# fetched once and kept with the folder.
apt="$deps/apt"
apt_options=(-o "Dir::Etc::sourcelist=$apt/sources.list" -o "Dir::Etc::sourceparts=$apt/sources.list.d"
  -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" -o "Dir::Cache::pkgcache="
  -o "Dir::Cache::srcpkgcache=" -o "APT::Sandbox::User=root")
mkdir -p "$deps"
exec 9>"$deps/.apt-lock"
flock 9 # two targets' builds at once fetch the lists once
if [ ! -f "$apt/.updated" ]; then
  rm -rf "$apt"
  mkdir -p "$apt/sources.list.d" "$apt/lists/partial" "$apt/cache/archives/partial"
  : >"$apt/sources.list"
  # The binary entries' archives, as source entries: from the deb822 file
  # of a current image, else from the one-line list of an older one.
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed -n 's/^Types: deb$/Types: deb-src/p; /^Types:/!p' /etc/apt/sources.list.d/debian.sources \
      >"$apt/sources.list.d/debian-src.sources"
  elif [ -f /etc/apt/sources.list ]; then
    sed -n 's/^deb \(.*\)$/deb-src \1/p' /etc/apt/sources.list >"$apt/sources.list"
  else
    echo "windows-deps: no Debian archive entry to take the sources from" >&2
    exit 1
  fi
  apt-get "${apt_options[@]}" update -q >"$deps/apt-update.log" 2>&1 || {
    tail -n 20 "$deps/apt-update.log" >&2
    echo "windows-deps: the source lists could not be fetched" >&2
    exit 1
  }
  touch "$apt/.updated"
fi
flock -u 9

# One source package, unpacked under $deps/src: the candidate version, else
# the next ones down.
fetch() {
  local package=$1 version upstream
  mkdir -p "$deps/src"
  for version in $(apt-cache "${apt_options[@]}" showsrc "$package" | sed -n 's/^Version: //p' | sort -rV | uniq); do
    if (cd "$deps/src" && apt-get "${apt_options[@]}" source -q "$package=$version" >/dev/null 2>&1); then
      # Unpacked as PACKAGE-UPSTREAM: the version without its epoch
      # (zlib's "1:") and Debian's revision.
      upstream=${version#*:}
      find "$deps/src" -maxdepth 1 -type d -name "$package*-${upstream%%-*}" -print -quit
      return 0
    fi
  done
  echo "windows-deps: no source of $package could be had" >&2
  return 1
}

toolchain="$root/cmake/toolchains/$triplet.cmake"
jobs=$(nproc)
build() {
  local name=$1 source=$2
  shift 2
  cmake -S "$source" -B "$deps/build-$triplet/$name" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
    -DVORNELFOCUS_CROSS_DEPS="$prefix" "$@" >"$deps/build-$triplet-$name.log" 2>&1
  cmake --build "$deps/build-$triplet/$name" -j"$jobs" --target install \
    >>"$deps/build-$triplet-$name.log" 2>&1 || {
    tail -n 30 "$deps/build-$triplet-$name.log" >&2
    echo "windows-deps: $name failed for $triplet" >&2
    exit 1
  }
}

rm -rf "$prefix" "$deps/build-$triplet"
# A target without Debian's own static zlib (i686-linux-gnu, for the 32-bit
# Linux build of the tool's readers) has it built from Debian's source too.
zlib_archive="/usr/$triplet/lib/libz.a"
if [ ! -f "$zlib_archive" ]; then
  zlib_source=$(ls -d "$deps"/src/zlib-* 2>/dev/null | head -n 1 || true)
  [ -n "$zlib_source" ] || zlib_source=$(fetch zlib)
  # Its own configure script, in a copy of the source (Debian's source has
  # no win32/ folder, which zlib's CMake file needs).
  rm -rf "$deps/build-$triplet/zlib"
  mkdir -p "$deps/build-$triplet"
  cp -r "$zlib_source" "$deps/build-$triplet/zlib"
  (cd "$deps/build-$triplet/zlib" && CC="$triplet-gcc" AR="$triplet-ar" RANLIB="$triplet-ranlib" \
    ./configure --static --prefix="$prefix" && make -j"$jobs" install) \
    >"$deps/build-$triplet-zlib.log" 2>&1 || {
    tail -n 30 "$deps/build-$triplet-zlib.log" >&2
    echo "windows-deps: zlib failed for $triplet" >&2
    exit 1
  }
  zlib_archive="$prefix/lib/libz.a"
fi
png_source=$(ls -d "$deps"/src/libpng1.6-* 2>/dev/null | head -n 1 || true)
[ -n "$png_source" ] || png_source=$(fetch libpng1.6)
tiff_source=$(ls -d "$deps"/src/tiff-* 2>/dev/null | head -n 1 || true)
[ -n "$tiff_source" ] || tiff_source=$(fetch tiff)

build libpng "$png_source" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
  -DSKIP_INSTALL_PROGRAMS=ON -DSKIP_INSTALL_FILES=ON
build libtiff "$tiff_source" -Dtiff-tools=OFF -Dtiff-tests=OFF -Dtiff-contrib=OFF -Dtiff-docs=OFF \
  -Dcxx=OFF -Dzlib=ON -Dpixarlog=ON -Djpeg=OFF -Dold-jpeg=OFF -Djbig=OFF -Dlerc=OFF -Dlzma=OFF \
  -Dzstd=OFF -Dwebp=OFF -Dlibdeflate=OFF

# libtiff's deflate codecs need zlib, which a program that links libtiff
# alone does not name: Debian's static zlib goes into the archive.
objects="$deps/build-$triplet/zlib-objects"
mkdir -p "$objects"
(cd "$objects" && "$triplet-ar" x "$zlib_archive" && "$triplet-ar" rs "$prefix/lib/libtiff.a" ./*.o)

# Header-only: the same files serve every target.
mkdir -p "$prefix/include" "$prefix/share/cmake"
cp -r /usr/include/nlohmann /usr/include/CLI "$prefix/include/"
cp -r /usr/share/cmake/nlohmann_json "$prefix/share/cmake/"
touch "$prefix/.done"
echo "windows-deps: libtiff and libpng for $triplet in $prefix"
