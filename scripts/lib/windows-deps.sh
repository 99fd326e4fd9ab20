#!/usr/bin/env bash
# The libraries the Windows tool decodes captures and draws its pictures
# with, built for one mingw-w64 target from Debian's own source packages:
#
#   scripts/lib/windows-deps.sh TRIPLET     (i686-w64-mingw32, x86_64-w64-mingw32;
#                                            i686-linux-gnu for the i386 leg's
#                                            replay of the tool's readers)
#
# libtiff (its zlib codecs: deflate and pixarlog, besides LZW, PackBits and
# the other built-in ones; JPEG too on Windows) and libpng, static, into
# build/windows-deps/TRIPLET, with the header-only libraries the tool is
# written with (nlohmann-json, CLI11) copied beside them; zlib is Debian's
# own mingw-w64 build (libz-mingw-w64-dev), static, and inside libtiff's
# archive too. For Windows also libjpeg-turbo (JPEG files, and JPEG inside
# TIFF: its objects go into libtiff's archive as zlib's do), pixman and
# cairo (the pictures: image, PDF and SVG surfaces, PNG writing through
# libpng, text through cairo's own Windows font backend; no FreeType,
# fontconfig or X), all static. The toolchain files look there when
# VORNELFOCUS_CROSS_DEPS names the folder (the Windows presets and the zips
# do). The sources come from the Debian archive (apt-get source, with
# an apt configuration of its own under build/windows-deps/apt, whose deb-src
# entries are the machine's binary ones; the machine's own configuration and
# lists are only read, never written); a security update
# that the archive's pool does not hold yet falls back to the newest one it
# does, and a package whose Debian changes cannot be had is built from its
# upstream archive alone. Libraries that do not need each other build at
# the same time. Done once: a finished folder is kept.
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
  # Debian's changes are sometimes missing from the archive's pool (an old
  # format's .diff.gz): the upstream archive alone, unpacked.
  for version in $(apt-cache "${apt_options[@]}" showsrc "$package" | sed -n 's/^Version: //p' | sort -rV | uniq); do
    upstream=${version#*:}
    upstream=${upstream%%-*}
    if (cd "$deps/src" && apt-get "${apt_options[@]}" source --tar-only -q "$package=$version" >/dev/null 2>&1 &&
      tar -xf "${package}_$upstream.orig.tar."*); then
      find "$deps/src" -maxdepth 1 -type d -name "$package*-$upstream" -print -quit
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
# The unpacked source of a package, fetched where it is not yet there.
source_of() {
  local package=$1 pattern=$2 found
  found=$(ls -d "$deps"/src/$pattern 2>/dev/null | head -n 1 || true)
  [ -n "$found" ] || found=$(fetch "$package")
  echo "$found"
}

# An autotools package (pixman, cairo) for the target, out of its source
# tree: only the make steps given ("FOLDER:TARGET ...", its library's).
# Debian's patches leave configure.ac and the Makefile.am files newer than
# what they made: the files made from them are touched, and make is told
# to remake none.
# cairo asks for _FORTIFY_SOURCE, whose checks mingw-w64 has only in a
# libssp of its own: left out (-U after cairo's -D), so nothing else is
# linked with it.
autotools_build() {
  local name=$1 source=$2 steps=$3 step
  shift 3
  local log="$deps/build-$triplet-$name.log" dir="$deps/build-$triplet/$name"
  local keep=(ACLOCAL=: AUTOCONF=: AUTOMAKE=: AUTOHEADER=:)
  touch "$source/aclocal.m4" && touch "$source/configure" "$source/config.h.in"
  find "$source" -name Makefile.in -exec touch {} +
  mkdir -p "$dir"
  (cd "$dir" && PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" PKG_CONFIG_PATH= \
    "$source/configure" --host="$triplet" CC="$triplet-gcc-posix" \
    CFLAGS="$arch_flags -O2 -Wp,-U_FORTIFY_SOURCE" --prefix="$prefix" --disable-shared --enable-static --disable-dependency-tracking "$@" &&
    for step in $steps; do make -j"$jobs" -C "${step%%:*}" "${keep[@]}" "${step#*:}" || exit 1; done) \
    >"$log" 2>&1 || {
    tail -n 30 "$log" >&2
    echo "windows-deps: $name failed for $triplet" >&2
    exit 1
  }
}

# libjpeg-turbo's static library alone (its programs are not needed), in C
# (no assembler): its decoder gives the same samples either way.
jpeg_build() {
  local source=$1 log="$deps/build-$triplet-libjpeg.log" dir="$deps/build-$triplet/libjpeg"
  { cmake -S "$source" -B "$dir" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF \
    -DWITH_JAVA=OFF -DCMAKE_INSTALL_PREFIX="$prefix" &&
    cmake --build "$dir" -j"$jobs" --target jpeg-static &&
    mkdir -p "$prefix/include" "$prefix/lib" &&
    cp "$dir/libjpeg.a" "$prefix/lib/" &&
    cp "$dir/jconfig.h" "$source/jpeglib.h" "$source/jmorecfg.h" "$source/jerror.h" "$prefix/include/"; } \
    >"$log" 2>&1 || {
    tail -n 30 "$log" >&2
    echo "windows-deps: libjpeg failed for $triplet" >&2
    exit 1
  }
}

# The jobs started in the background, waited for: the first that failed
# fails the whole.
wait_all() {
  local pid failed=0
  for pid in "$@"; do
    wait "$pid" || failed=1
  done
  [ "$failed" = 0 ] || exit 1
}

png_source=$(source_of libpng1.6 'libpng1.6-*')
tiff_source=$(source_of tiff 'tiff-*')
windows=0
case $triplet in *-w64-mingw32) windows=1 ;; esac
arch_flags=""
[ "$triplet" = i686-w64-mingw32 ] && arch_flags="-msse2 -mfpmath=sse"
tiff_jpeg=OFF
if [ "$windows" = 1 ]; then
  jpeg_source=$(source_of libjpeg-turbo 'libjpeg-turbo-*')
  pixman_source=$(source_of pixman 'pixman-*')
  cairo_source=$(source_of cairo 'cairo-*')
  tiff_jpeg=ON
fi
mkdir -p "$prefix/lib/pkgconfig"

# First what needs nothing of the others: libpng, libjpeg, pixman.
build libpng "$png_source" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
  -DSKIP_INSTALL_PROGRAMS=ON -DSKIP_INSTALL_FILES=ON &
first=($!)
if [ "$windows" = 1 ]; then
  jpeg_build "$jpeg_source" &
  first+=($!)
  autotools_build pixman "$pixman_source" "pixman:install .:install-pkgconfigDATA" \
    --disable-gtk --disable-libpng --disable-openmp &
  first+=($!)
fi
wait_all "${first[@]}"

# Then libtiff (with libjpeg) and cairo (with libpng and pixman). cairo
# finds libpng through pkg-config: a description of the static library.
build libtiff "$tiff_source" -Dtiff-tools=OFF -Dtiff-tests=OFF -Dtiff-contrib=OFF -Dtiff-docs=OFF \
  -Dcxx=OFF -Dzlib=ON -Dpixarlog=ON -Djpeg=$tiff_jpeg -Dold-jpeg=OFF -Djbig=OFF -Dlerc=OFF -Dlzma=OFF \
  -Dzstd=OFF -Dwebp=OFF -Dlibdeflate=OFF &
second=($!)
if [ "$windows" = 1 ]; then
  printf '%s\n' "Name: libpng" "Description: libpng, static" "Version: 1.6" \
    "Cflags: -I$prefix/include" "Libs: -L$prefix/lib -lpng16 -lz" >"$prefix/lib/pkgconfig/libpng.pc"
  # Its own mutexes are made on first use: no DllMain in a static library.
  autotools_build cairo "$cairo_source" \
    "src:install-libLTLIBRARIES src:install-cairoincludeHEADERS src:install-nodist_cairoincludeHEADERS" \
    CPPFLAGS=-DCAIRO_WIN32_STATIC_BUILD=1 --disable-gtk-doc --disable-valgrind \
    --enable-win32 --enable-win32-font --enable-png --enable-pdf --enable-svg --disable-ps \
    --disable-script --disable-xlib --disable-xcb --disable-xlib-xrender --disable-quartz \
    --disable-ft --disable-fc --disable-gobject --disable-trace --disable-interpreter \
    --disable-symbol-lookup --disable-egl --disable-glx --disable-wgl --disable-gl --disable-tee \
    --disable-xml --disable-pthread &
  second+=($!)
fi
wait_all "${second[@]}"

# libtiff's deflate codecs need zlib, and its JPEG codec libjpeg, which a
# program that links libtiff alone does not name: Debian's static zlib and
# the libjpeg built here go into the archive.
objects="$deps/build-$triplet/zlib-objects"
mkdir -p "$objects"
(cd "$objects" && "$triplet-ar" x "$zlib_archive" && "$triplet-ar" rs "$prefix/lib/libtiff.a" ./*.o)
if [ "$tiff_jpeg" = ON ]; then
  objects="$deps/build-$triplet/jpeg-objects"
  mkdir -p "$objects"
  (cd "$objects" && "$triplet-ar" x "$prefix/lib/libjpeg.a" && "$triplet-ar" rs "$prefix/lib/libtiff.a" ./*)
fi

# Header-only: the same files serve every target.
mkdir -p "$prefix/include" "$prefix/share/cmake"
cp -r /usr/include/nlohmann /usr/include/CLI "$prefix/include/"
cp -r /usr/share/cmake/nlohmann_json "$prefix/share/cmake/"
touch "$prefix/.done"
if [ "$windows" = 1 ]; then
  echo "windows-deps: libtiff, libpng, libjpeg, pixman and cairo for $triplet in $prefix"
else
  echo "windows-deps: libtiff and libpng for $triplet in $prefix"
fi
