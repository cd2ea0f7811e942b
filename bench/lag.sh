#!/usr/bin/env bash
# How late the clock shows each new second, beside `xclock -digital -update 1` (x11-apps)
# started in the same run, under an X server of its own. A program's lag for one second is the
# time from the true second (the wall clock's) until the program's first write to its X
# connection after it, which carries the new text. Each program runs under strace, which stops
# it only at those writes (a seccomp filter) and stamps them with the wall clock. Every round
# is printed, then the medians over the rounds of each program's median and worst lag, and
# the ratios to xclock (taken within each round). It is a benchmark: it never fails on a
# figure.
#
#   bench/lag.sh [BUILD_DIR] [--seconds N] [--rounds N] [--against PROGRAM]
#     defaults: build, 20 s, 3 rounds; --against measures another build of the clock beside
#     this one, and adds the ratio to it.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh" lag.sh 20 "$@"
command -v strace >/dev/null || { echo "lag.sh: needs strace" >&2; exit 2; }

names=("VelvetDial" "xclock")
programs=("$clock" "xclock -digital -update 1 -geometry +40+120")
if [ -n "$against_command" ]; then
  names+=("against")
  programs+=("$against_command")
fi

# The first write to the X server after each whole second of [start, end), from a trace with
# -ttt -yy: its lag in ms, one line per second. An X connection is the socket whose first
# write is the X connection setup (byte order "l" or "B", protocol version 11).
lags() {
  python3 - "$@" <<'PY'
import math, re, sys
trace, start, end = sys.argv[1], float(sys.argv[2]), float(sys.argv[3])
# PID SECONDS.MICROS writev(FD<UNIX-STREAM:[INODE->PEER]>, [{iov_base="l\0\v\0...
call = re.compile(r'^\d+\s+(\d+\.\d+)\s+(?:writev|sendmsg)\(\d+<[^>]*\[(\d+->\d+)\]>, (.*)')
setup = re.compile(r'^\[?\{?(?:msg_name=NULL, msg_namelen=0, msg_iov=\[\{)?iov_base="(?:l\\0\\v\\0|B\\0\\0\\v)')
x_sockets, other_sockets, writes = set(), set(), []
for line in open(trace):
    m = call.match(line)
    if not m:
        continue
    stamp, socket, rest = float(m.group(1)), m.group(2), m.group(3)
    if socket not in x_sockets and socket not in other_sockets:
        (x_sockets if setup.match(rest) else other_sockets).add(socket)
    if socket in x_sockets:
        writes.append(stamp)
writes.sort()
second, i = math.ceil(start), 0
while second < end:
    while i < len(writes) and writes[i] < second:
        i += 1
    if i == len(writes):
        break
    print("%.2f" % ((writes[i] - second) * 1000))
    second += 1
PY
}

# Each program under strace, stopped only at its writes to sockets, stamped with the wall clock.
trace_into="strace -f --seccomp-bpf -qq -ttt -yy -e trace=writev,sendmsg -o"
results="$WORK/results"  # round program median_ms worst_ms seconds
: >"$results"
count=${#names[@]}
for round in $(seq "$rounds"); do
  commands=()
  for i in $(seq 0 $((count - 1))); do
    commands+=("$trace_into $WORK/trace.$i ${programs[$i]}")
  done
  tracers=()
  traced=()
  for i in $(seq 0 $((count - 1))); do
    start_timed "$i"
    tracers+=("$pid")
    traced+=("$(pgrep -P "$pid")")  # the program, which strace started
    PIDS+=("${traced[$i]}")
  done
  sleep 2  # past start-up: only the ticking is measured
  start=$(date +%s.%N)
  sleep "$seconds"
  end=$(date +%s.%N)
  kill "${traced[@]}" 2>/dev/null || true
  # strace ends with its program, having written the whole trace.
  for tracer in "${tracers[@]}"; do wait_until 100 sh -c "! kill -0 $tracer" || true; done
  line="round $round:"
  for i in $(seq 0 $((count - 1))); do
    lags "$WORK/trace.$i" "$start" "$end" >"$WORK/lags.$i"
    med=$(median <"$WORK/lags.$i")
    worst=$(sort -g "$WORK/lags.$i" | tail -n1)
    n=$(wc -l <"$WORK/lags.$i")
    echo "$round $i $med $worst $n" >>"$results"
    line+=" ${names[$i]} ${med} ms median, ${worst} ms worst over $n s;"
  done
  echo "${line%;}"
done

echo
header=$(printf '%-34s %12s %10s %18s' "median of $rounds rounds, $seconds s each" "VelvetDial" \
  "xclock" "VelvetDial/xclock")
[ -n "$against" ] && header+=$(printf ' %12s %20s' "against" "VelvetDial/against")
echo "$header"
for row in "3 median lag (ms after the second)" "4 worst lag (ms after the second)"; do
  read -r column label <<<"$row"
  out=$(printf '%-34s %12s %10s %18.2f' "$label" "$(figure 0 "$column")" "$(figure 1 "$column")" \
    "$(ratio 0 1 "$column")")
  [ -n "$against" ] && out+=$(printf ' %12s %20.2f' "$(figure 2 "$column")" "$(ratio 0 2 "$column")")
  echo "$out"
done
[ -n "$against" ] && echo "against: $against"
exit 0
