#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, AddressSanitizer and UBSan into build-fuzz/ and
# runs all of them at once for the given number of seconds (60 if none; 0 runs until
# another limit given after it, e.g. "fuzz.sh 0 -runs=10000000"). Each starts from its seed
# corpus in fuzz/corpus/ plus what earlier runs found in build-fuzz/corpus/. Any crash,
# hang, leak or sanitizer report fails the run; its input is kept in build-fuzz/findings/.
#   fuzz.sh [seconds] [more libFuzzer options...]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
seconds="${1:-60}"
shift || true
bash scripts/deps.sh --desktop
bash scripts/build.sh build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DVD_FUZZ=ON

# The store target writes a file per input: in memory, where there is a place for it.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
targets=(AlarmValueFuzz FormatDateTimeFuzz RegFileFuzz StoreFileFuzz)
out="$root/build-fuzz/fuzz-logs"
mkdir -p "$out" "$root/build-fuzz/findings"
pids=()
for t in "${targets[@]}"; do
  mkdir -p "$root/build-fuzz/corpus/$t"
  "$root/build-fuzz/fuzz/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$root/build-fuzz/findings/$t-" "$@" \
    "$root/build-fuzz/corpus/$t" "$root/fuzz/corpus/$t" >"$out/$t.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  status=0
  wait "${pids[$i]}" || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$out/$t.log" | tail -n1)
  if [ "$status" -eq 0 ]; then
    echo "ok: $t, ${runs:-?} inputs, no findings"
  else
    failed=1
    echo "FAIL: $t (status $status) after ${runs:-?} inputs; its log, $out/$t.log, ends:" >&2
    tail -n 40 "$out/$t.log" >&2
  fi
done
exit "$failed"
