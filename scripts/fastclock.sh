# The shared start of the runs under a fast wall clock (kill-test.sh, soak.sh): the built
# program, the desktop tests' helpers (an X server, a per-user folder and a store of the run's
# own, all removed at the end), UTC and the real monotonic clock, the default settings.
#   source fastclock.sh PROGRAM
[ -x "$1" ] || { echo "No program at $1: build it first (scripts/build.sh build)." >&2; exit 2; }
source "$(dirname "${BASH_SOURCE[0]}")/../tests/e2e/lib.sh" "$1"
export TZ=UTC FAKETIME_DONT_FAKE_MONOTONIC=1
start_x
prepare_settings
