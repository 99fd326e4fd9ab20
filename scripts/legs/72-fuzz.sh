#!/usr/bin/env bash
# The fuzz targets with libFuzzer (clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, the library instrumented too): first the seed
# corpora and the saved findings replay, then each target fuzzes for
# FUZZ_SECONDS (50 by default), all at once, with its dictionary when it has
# one. The targets are those fuzz/CMakeLists.txt lists. Any crash, sanitizer
# report, broken check, leak, timeout or excess memory fails the leg; the
# input that did it is replayed here for its report and kept under
# build/fuzz/fuzz/findings/. To keep it as a regression test, copy it to
# fuzz/regressions/<target>/ with a line in fuzz/regressions/README.md. For
# a long campaign: scripts/fuzz-long.
# packages: cmake clang make libclang-rt-14-dev libtiff-dev libpng-dev
set -eu
cd "$(dirname "$0")/../.."
seconds=${FUZZ_SECONDS:-50}

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"$(nproc)"
out=build/fuzz/fuzz
rm -rf "$out/seeds" "$out/corpus" "$out/findings" "$out/logs"
mkdir -p "$out/findings" "$out/logs"
"$out/vornelfocus_make_seeds" "$out/seeds"

# name [dictionary] per line, as the fuzz CMake file listed them.
mapfile -t lines <"$out/fuzz_targets.txt"
[ "${#lines[@]}" -gt 0 ] || { echo "fuzz: no targets listed" >&2; exit 1; }

inputs_of() {
  if [ -d "$out/seeds/$1" ]; then echo "$out/seeds/$1"; fi
  if [ -d "fuzz/regressions/$1" ]; then echo "fuzz/regressions/$1"; fi
}

failed=0
for line in "${lines[@]}"; do
  read -r t _ <<<"$line"
  # shellcheck disable=SC2046
  if ! "$out/${t}_replay" $(inputs_of "$t") >"$out/logs/$t.replay" 2>&1; then
    echo "fuzz: $t: a seed or saved finding fails:" >&2
    tail -n 40 "$out/logs/$t.replay" >&2
    failed=1
  fi
done
[ "$failed" -eq 0 ] || exit 1

pids=()
for line in "${lines[@]}"; do
  read -r t dict <<<"$line"
  mkdir -p "$out/corpus/$t"
  extra=()
  [ -n "${dict:-}" ] && extra+=(-dict="$dict")
  # shellcheck disable=SC2046
  "$out/$t" "$out/corpus/$t" $(inputs_of "$t") "${extra[@]}" \
    -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 -close_fd_mask=2 \
    -artifact_prefix="$out/findings/$t-" -print_final_stats=1 >"$out/logs/$t.log" 2>&1 &
  pids+=($!)
done

i=0
for line in "${lines[@]}"; do
  read -r t _ <<<"$line"
  pid=${pids[$i]}
  i=$((i + 1))
  if wait "$pid"; then
    echo "fuzz: $t: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$out/logs/$t.log" | grep -o '[0-9]*$') runs, no finding"
  else
    failed=1
    echo "fuzz: $t FOUND A FAULT" >&2
    tail -n 20 "$out/logs/$t.log" >&2
    for finding in "$out/findings/$t-"*; do
      [ -e "$finding" ] || continue
      echo "fuzz: replaying $finding:" >&2
      "$out/${t}_replay" "$finding" 2>&1 | grep -v '^replayed' | tail -n 40 >&2 || true
    done
  fi
done
exit "$failed"
