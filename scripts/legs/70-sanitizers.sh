#!/usr/bin/env bash
# Every test, the fuzz seeds' and saved findings' replays included, under
# AddressSanitizer (leak checking on) and UndefinedBehaviorSanitizer, twice:
#   asan       gcc, this machine's 64-bit build;
#   asan-i386  clang for 32-bit x86 Linux, with pointer-overflow checks:
#              an offset that wraps a 32-bit address shows only there.
# Any report stops the test that made it. The i386 programs need the i386
# loader and C++ runtime to run here; clang's i386 sanitizer runtime is a
# shared library, found through the build's run path.
# packages: cmake g++ make libgtest-dev libtiff-dev libpng-dev libjpeg62-turbo-dev pkg-config libcairo2-dev fonts-dejavu-core libxml2-dev poppler-utils python3-skimage clang libclang-rt-14-dev g++-i686-linux-gnu googletest libc6:i386 libstdc++6:i386 libopencv-dev libcli11-dev nlohmann-json3-dev
# architectures: i386
set -eu
cd "$(dirname "$0")/../.."
cmake --preset asan >/dev/null
cmake --build --preset asan -j"$(nproc)"
ctest --preset asan -j"$(nproc)"

runtime=$(clang --target=i686-linux-gnu -print-file-name=libclang_rt.asan-i386.so)
if [ ! -e "$runtime" ]; then
  echo "sanitizers: clang has no i386 AddressSanitizer runtime ($runtime)" >&2
  exit 1
fi
cmake --preset asan-i386 -DCMAKE_BUILD_RPATH="$(dirname "$runtime")" >/dev/null
cmake --build --preset asan-i386 -j"$(nproc)"
ctest --preset asan-i386 -j"$(nproc)"
