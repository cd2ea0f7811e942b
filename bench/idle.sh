#!/usr/bin/env bash
# What the running clock costs, beside two yardsticks started in the same run under an X server
# of its own: `xclock -digital -update 1` (x11-apps) and a bare Qt label clock
# (bench/BareLabelClock.cpp). For each program:
#   - the CPU it uses while it ticks for a while (user plus system of all its threads, the
#     nanoseconds each thread ran, from /proc/PID/task/*/schedstat),
#   - its resident memory at the end of that while (VmRSS),
#   - the time from exec until its window is mapped and shows something drawn (first_paint).
# In each round the three start in turn a few times (each start timed alone, then ended), then
# start once more and tick side by side. Every round is printed, then the medians and the
# ratios to both yardsticks (each ratio taken within a round, then the median). It is a
# benchmark: it never fails on a figure.
#
#   bench/idle.sh [BUILD_DIR] [--seconds N] [--rounds N] [--against PROGRAM]
#     defaults: build, 40 s, 3 rounds; --against measures another build of the clock beside
#     this one, and adds the ratio to it.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh" idle.sh 40 "$@"
bare="$build/bench/bare_label_clock"
[ -x "$bare" ] || { echo "idle.sh: $bare is not built" >&2; exit 2; }

names=("VelvetDial" "xclock" "bare Qt label")
commands=("$clock" "xclock -digital -update 1 -geometry +40+120" "$bare")
if [ -n "$against_command" ]; then
  names+=("against")
  commands+=("$against_command")
fi
all=$(seq 0 $((${#names[@]} - 1)))

# Nanoseconds that the threads of a process have run so far.
cpu_ns() {
  local sum=0 task
  for task in /proc/"$1"/task/*/schedstat; do
    sum=$((sum + $(cut -d' ' -f1 "$task" 2>/dev/null || echo 0)))
  done
  echo "$sum"
}

results="$WORK/results"  # round program cpu_ms rss_mb painted_ms(median of the round's starts)
: >"$results"
for round in $(seq "$rounds"); do
  timings=()
  for _ in 1 2 3; do
    for i in $all; do
      start_timed "$i"
      timings[i]+="$painted "
      kill "$pid"
      # Not a child of this shell (the probe started it): its end is waited for by its pid.
      wait_until 100 sh -c "! kill -0 $pid" || true
    done
  done
  pids=()
  line="round $round:"
  for i in $all; do
    start_timed "$i"
    pids+=("$pid")
    timings[i]+="$painted"
    starts[i]=$(echo "${timings[$i]}" | tr ' ' '\n' | median)
  done
  sleep 2  # past start-up: only the ticking is measured
  for i in $all; do before[i]=$(cpu_ns "${pids[$i]}"); done
  sleep "$seconds"
  for i in $all; do
    cpu_ms=$(awk -v a="${before[$i]}" -v b="$(cpu_ns "${pids[$i]}")" 'BEGIN {printf "%.1f", (b - a) / 1e6}')
    rss_mb=$(awk '/^VmRSS/ {printf "%.1f", $2 / 1024}' "/proc/${pids[$i]}/status")
    echo "$round $i $cpu_ms $rss_mb ${starts[$i]}" >>"$results"
    line+=" ${names[$i]} ${cpu_ms} ms CPU, ${rss_mb} MB, painted after ${starts[$i]} ms"
    line+=" (${timings[$i]});"
  done
  echo "${line%;}"
  kill "${pids[@]}" 2>/dev/null || true
  wait "${pids[@]}" 2>/dev/null || true
done

# column: 3 CPU, 4 memory, 5 start-up
echo
header=$(printf 'median of %d rounds, %d s each   %12s %10s %14s %18s %18s' "$rounds" "$seconds" \
  "VelvetDial" "xclock" "bare Qt label" "VelvetDial/xclock" "VelvetDial/bare Qt")
[ -n "$against" ] && header+=$(printf ' %12s %20s' "against" "VelvetDial/against")
echo "$header"
for row in "3 CPU while ticking (ms)" "4 resident memory (MB)" "5 exec to painted (ms)"; do
  read -r column label <<<"$row"
  out=$(printf '%-32s %12s %10s %14s %18.2f %18.2f' "$label" "$(figure 0 "$column")" \
    "$(figure 1 "$column")" "$(figure 2 "$column")" "$(ratio 0 1 "$column")" "$(ratio 0 2 "$column")")
  [ -n "$against" ] && out+=$(printf ' %12s %20.2f' "$(figure 3 "$column")" "$(ratio 0 3 "$column")")
  echo "$out"
done
[ -n "$against" ] && echo "against: $against"
exit 0
