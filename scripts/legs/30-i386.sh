#!/usr/bin/env bash
# 32-bit x86 Linux with SSE2 arithmetic: the whole test suite, the host
# programs and the export check. The programs run natively when this
# machine runs i386 programs, otherwise under qemu-i386.
# packages: cmake make googletest g++-i686-linux-gnu qemu-user-static
set -eu
cd "$(dirname "$0")/../.."
cmake --preset i386 >/dev/null
emulator=$(sed -n "s/^CMAKE_CROSSCOMPILING_EMULATOR:[A-Z]*=//p" build/i386/CMakeCache.txt)
if [ -n "$emulator" ]; then
  echo "i386 programs run under: $emulator"
else
  echo "i386 programs run natively"
fi
cmake --build --preset i386 -j"$(nproc)"
ctest --preset i386 -j"$(nproc)"
