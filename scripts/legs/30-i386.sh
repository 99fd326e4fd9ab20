#!/usr/bin/env bash
# 32-bit x86 Linux with SSE2 arithmetic: the whole test suite, the host
# programs and the export check, and the replay of the tool's readers' fuzz
# target (its seeds and saved findings) on a 32-bit build, against libtiff
# and libpng built for i686-linux-gnu from Debian's sources (with zlib;
# scripts/lib/windows-deps.sh). The programs run natively when this
# machine runs i386 programs, otherwise under qemu-i386.
# packages: cmake make googletest g++-i686-linux-gnu qemu-user-static dpkg-dev nlohmann-json3-dev libcli11-dev
set -eu
cd "$(dirname "$0")/../.."
scripts/lib/windows-deps.sh i686-linux-gnu
cmake --preset i386 -DVORNELFOCUS_CROSS_DEPS="$PWD/build/windows-deps/i686-linux-gnu" >/dev/null
grep -q '^TIFF_LIBRARY_RELEASE:FILEPATH=.*windows-deps' build/i386/CMakeCache.txt || {
  echo "i386: the tool's readers would not be built (no libtiff for i686-linux-gnu)" >&2
  exit 1
}
emulator=$(sed -n "s/^CMAKE_CROSSCOMPILING_EMULATOR:[A-Z]*=//p" build/i386/CMakeCache.txt)
if [ -n "$emulator" ]; then
  echo "i386 programs run under: $emulator"
else
  echo "i386 programs run natively"
fi
cmake --build --preset i386 -j"$(nproc)"
ctest --preset i386 -j"$(nproc)"
