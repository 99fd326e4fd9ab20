#!/bin/sh
# wine-run.sh [--64] PREFIX [PROGRAM [ARGS...]]
#
# Runs a Windows program under Wine in the prefix PREFIX, with no display
# and no Wine diagnostics. With --64 the program is a 64-bit one, run by
# Wine's 64-bit loader (wine64) in a 64-bit prefix; a prefix serves one or
# the other. The prefix is created on first use; concurrent
# first uses (ctest -j) wait for one another instead of racing. Without a
# program it only creates the prefix.
set -eu
loader=wine
if [ "${1-}" = --64 ]; then
  shift
  loader=$(command -v wine64 || echo /usr/lib/wine/wine64)
  export WINEARCH=win64 WINELOADER="$loader"
fi
prefix=$1
shift
export WINEPREFIX="$prefix"
export WINEDEBUG=-all
# No Mono or Gecko installer dialogs in a fresh prefix.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
if [ ! -f "$prefix/system.reg" ]; then
  mkdir -p "$(dirname "$prefix")"
  (
    flock 9
    if [ ! -f "$prefix/system.reg" ]; then
      "$loader" wineboot.exe -i >/dev/null 2>&1
      wineserver -w
    fi
  ) 9>"$prefix.lock"
fi
[ $# -gt 0 ] || exit 0
exec "$loader" "$@"
