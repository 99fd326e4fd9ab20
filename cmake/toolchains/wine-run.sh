#!/bin/sh
# wine-run.sh PREFIX [PROGRAM [ARGS...]]
#
# Runs a Windows program under Wine in the prefix PREFIX, with no display
# and no Wine diagnostics. The prefix is created on first use; concurrent
# first uses (ctest -j) wait for one another instead of racing. Without a
# program it only creates the prefix.
set -eu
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
      wineboot -i >/dev/null 2>&1
      wineserver -w
    fi
  ) 9>"$prefix.lock"
fi
[ $# -gt 0 ] || exit 0
exec wine "$@"
