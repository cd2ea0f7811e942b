#!/usr/bin/env bash
# One clock per user: a second start hands over to the running clock and ends with status
# 0, leaving one process and one clock window; a clock hidden in the notification area comes
# back; during the first run's terms a second start shows nothing else; a lock left by a
# killed clock does not keep the next one from starting.
source "$(dirname "$0")/lib.sh"

# The clock processes of this test's store (other tests may run their own elsewhere).
clock_pids() {
  local pid
  for pid in $(pgrep -x velvetdial || true); do
    tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qx "XDG_CONFIG_HOME=$XDG_CONFIG_HOME" &&
      echo "$pid"
  done
}
clock_windows() { xdotool search --onlyvisible --name '^VelvetDial$' 2>/dev/null | wc -l; }
# Starts the program again, waits for it to end and checks that it ended well.
second_start() {
  local status=0
  timeout 30 "$EXE" >"$WORK/second.log" 2>&1 || status=$?
  [ "$status" = 0 ] || { cat "$WORK/second.log" >&2; fail "the second start ended with $status"; }
}

start_x
start_window_manager
start_tray

# ---- a shown clock: the second start ends, the first stays the only one
prepare_settings
start_clock
wait_for_clock_window >/dev/null
second_start
sleep 1
[ "$(clock_pids)" = "$CLOCK_PID" ] || fail "clock processes: $(clock_pids | xargs), expected $CLOCK_PID"
[ "$(clock_windows)" = 1 ] || fail "$(clock_windows) clock windows"
[ -e "$STORE.lock" ] || fail "no lock beside the store"
ls "$XDG_RUNTIME_DIR"/velvetdial-*.socket >/dev/null || fail "no hand-over socket in the runtime folder"
pass "a second start hands over with status 0; one process, one clock window"

# ---- hidden to the notification area: the second start brings it back
stop_clock TERM
store_dword Hidden 1
start_clock
wait_until 100 sh -c "xwininfo -root -tree | grep -q '(\"velvetdial\" '" ||
  { cat "$WORK/clock.log" >&2; fail "the hidden clock did not start"; }
sleep 1
clock_visible && fail "the clock is shown although it starts hidden"
second_start
wait_until 50 clock_visible || fail "the hidden clock did not come back"
[ "$(clock_pids)" = "$CLOCK_PID" ] || fail "clock processes: $(clock_pids | xargs)"
pass "a second start brings a hidden clock back from the notification area"
import -window root "$WORK/shown.png" 2>/dev/null || true
stop_clock TERM
[ "$(stored_int Hidden)" = 0 ] || fail "the clock brought back was not saved as shown"

# ---- killed: the lock it leaves does not block the next start
start_clock
wait_for_clock_window >/dev/null
stop_clock KILL
start_clock
wait_for_clock_window >/dev/null
sleep 1
kill -0 "$CLOCK_PID" 2>/dev/null || { cat "$WORK/clock.log" >&2; fail "the next clock ended"; }
[ "$(clock_pids)" = "$CLOCK_PID" ] || fail "clock processes: $(clock_pids | xargs)"
pass "a lock left by a killed clock does not block the next start"
stop_clock TERM

# ---- the first run: while the terms wait, a second start shows no clock and no terms of its own
sqlite3 "$STORE" "DELETE FROM reg_values; DELETE FROM reg_keys;"
start_clock
wait_until 100 sh -c "xdotool search --onlyvisible --name '^About\$' | grep -q ." ||
  { cat "$WORK/clock.log" >&2; fail "the terms window did not appear"; }
second_start
sleep 1
[ "$(xdotool search --onlyvisible --name '^About$' | wc -l)" = 1 ] || fail "a second terms window"
clock_visible && fail "the clock showed before the terms were answered"
[ "$(clock_pids)" = "$CLOCK_PID" ] || fail "clock processes: $(clock_pids | xargs)"
pass "during the first run's terms a second start adds nothing"
stop_clock TERM

# ---- another runtime folder (su, ssh -X, a cron shell): no second clock on the same store
prepare_settings
start_clock
wait_for_clock_window >/dev/null
mkdir -m 700 "$WORK/other-runtime"
status=0
XDG_RUNTIME_DIR="$WORK/other-runtime" timeout 30 "$EXE" >"$WORK/elsewhere.log" 2>&1 || status=$?
[ "$status" = 1 ] || { cat "$WORK/elsewhere.log" >&2; fail "a start with another runtime folder ended with $status"; }
grep -q "does not answer; no second clock was started" "$WORK/elsewhere.log" ||
  fail "it said: $(cat "$WORK/elsewhere.log")"
[ "$(clock_pids)" = "$CLOCK_PID" ] || fail "clock processes: $(clock_pids | xargs)"
pass "a start with another runtime folder runs no second clock on the store"
stop_clock TERM
