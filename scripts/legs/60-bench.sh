#!/usr/bin/env bash
# Benchmarks: builds them in Release and runs each once, briefly, so they
# keep working (no timing is judged; a result that differs from the
# straight transcription fails), and checks every green-sum kernel of
# cal_fpal against the transcription.
# packages: cmake g++ make libbenchmark-dev libgtest-dev
set -eu
cd "$(dirname "$0")/../.."
cmake --preset bench >/dev/null
cmake --build --preset bench -j"$(nproc)"
ctest --preset bench
