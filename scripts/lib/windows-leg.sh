#!/usr/bin/env bash
# The body of both Windows legs: builds the tool's libraries and the
# preset, starts its Wine prefix once, runs its whole suite under Wine.
#
#   scripts/lib/windows-leg.sh PRESET [--64]
set -eu
preset=$1
shift
cd "$(dirname "$0")/../.."
# The tool's libraries (libtiff, libpng, libjpeg, cairo) for the preset's
# target, built once.
case $preset in
  windows) scripts/lib/windows-deps.sh i686-w64-mingw32 ;;
  windows64) scripts/lib/windows-deps.sh x86_64-w64-mingw32 ;;
esac
cmake --preset "$preset" >/dev/null
# The Windows tool draws its pictures and reads JPEG: a build that lost
# cairo or libjpeg fails here, not in tests that its build leaves out.
for found in 'VORNELFOCUS_TOOL_PICTURES:BOOL=ON' 'JPEG_LIBRARY_RELEASE:FILEPATH=.*windows-deps'; do
  grep -q "^$found" "build/$preset/CMakeCache.txt" || {
    echo "windows leg: $found is not in build/$preset's cache" >&2
    exit 1
  }
done
cmake --build --preset "$preset" -j"$(nproc)"

# A fresh prefix takes a while to start: create it once, before the tests,
# and stop its server when the leg ends.
prefix="$PWD/build/$preset/wineprefix"
trap 'WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true' EXIT
start=$(date +%s)
cmake/toolchains/wine-run.sh "$@" "$prefix"
echo "wine prefix ready ($(( $(date +%s) - start )) s)"

# Under a heavily loaded machine Wine has been seen to crash a test program
# at process exit, after every check in it had passed; a failing test gets
# one more run, and one that fails twice fails the leg.
ctest --preset "$preset" -j"$(nproc)" --repeat until-pass:2
