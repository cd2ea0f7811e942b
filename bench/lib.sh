# The shared start of the benchmarks beside xclock (idle.sh, lag.sh): their arguments, the
# built programs, an X server of the run's own with a plain desktop, and a per-user folder and
# store of the run's own (the defaults a new user has), all removed at the end.
#
#   source bench/lib.sh SCRIPT DEFAULT_SECONDS "$@"
#     arguments: [BUILD_DIR] [--seconds N] [--rounds N] [--against PROGRAM]
#       (defaults: build, DEFAULT_SECONDS, 3 rounds; --against: another build of the clock,
#       measured beside this one)
#     sets: build seconds rounds clock probe, and against_command (empty without --against)
bench_name=$1
build="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/../build"
seconds=$2
rounds=3
against=""
shift 2
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds=$2; shift 2 ;;
    --rounds) rounds=$2; shift 2 ;;
    --against) against=$(realpath "$2"); shift 2 ;;
    *) build=$1; shift ;;
  esac
done
clock="$build/app/velvetdial"
probe="$build/bench/first_paint"
for program in "$clock" "$probe" ${against:+"$against"}; do
  [ -x "$program" ] || { echo "$bench_name: $program is not built" >&2; exit 2; }
done
command -v xclock >/dev/null || { echo "$bench_name: needs xclock (Debian's x11-apps)" >&2; exit 2; }

source "$(dirname "${BASH_SOURCE[0]}")/../tests/e2e/lib.sh" "$clock"
# Without a session bus the programs would start one of their own (dbus-launch and a daemon,
# each with an X connection), which the traces would follow and count as the program's.
export DBUS_SESSION_BUS_ADDRESS=disabled:
start_x
# A plain desktop: a window counts as painted once it shows more than one colour.
hsetroot -solid '#336699' >/dev/null 2>&1
prepare_settings
store_dword WinLeft 40
store_dword WinTop 40
against_command=""
if [ -n "$against" ]; then
  # The other clock has a store of its own (one clock per store), and a place of its own
  # below the others.
  STORE="$WORK/against/VelvetDial/registry.db" prepare_settings
  STORE="$WORK/against/VelvetDial/registry.db" store_dword WinLeft 40
  STORE="$WORK/against/VelvetDial/registry.db" store_dword WinTop 280
  against_command="env XDG_CONFIG_HOME=$WORK/against $against"
fi

median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

# Starts ${commands[$1]} and waits until its window is painted; sets $pid and $painted (ms).
start_timed() {
  local mapped
  # shellcheck disable=SC2086 # the command's words are split on purpose
  read -r pid mapped painted < <("$probe" ${commands[$1]} 2>>"$WORK/programs.log")
  PIDS+=("$pid")
}

# The median over the rounds of a figure of program $1 in column $2 of $results, whose lines
# are "ROUND PROGRAM FIGURE...".
figure() { awk -v p="$1" -v c="$2" '$2 == p {print $c}' "$results" | median; }
# The median over the rounds of the ratio of programs $1 and $2 in column $3, taken within
# each round.
ratio() {
  awk -v p="$1" -v q="$2" -v c="$3" '$2 == p {a[$1] = $c} $2 == q {b[$1] = $c}
    END {for (r in a) if (b[r] > 0) print a[r] / b[r]}' "$results" | median
}
