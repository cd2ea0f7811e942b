#!/usr/bin/env bash
# With the wall clock fixed just after an alarm's time, the reminder window appears on
# its own, a real click on OK dismisses it, and the saved alarm has moved one day on.
source "$(dirname "$0")/lib.sh"

export TZ=UTC FAKETIME_DONT_FAKE_MONOTONIC=1
start_x
prepare_settings
store_binary_hex Alarms "0201$(record Tea Kettle '2024-03-05 14:07' 6 09)"
# The library itself, not the faketime wrapper, so that the signal reaches the clock.
start_clock env LD_PRELOAD="$libfaketime" FAKETIME='@2024-03-05 14:07:30'

wait_until 100 sh -c "xdotool search --onlyvisible --name '^Velvetdial Alarm / Reminder\$' | grep -q ." ||
  { cat "$WORK/clock.log" >&2; fail "no reminder window"; }
rem=$(xdotool search --onlyvisible --name '^Velvetdial Alarm / Reminder$' | head -n1)
pass "the reminder window appeared with its caption"

# OK sits at the bottom left of the window.
eval "$(xdotool getwindowgeometry --shell "$rem")"
xdotool mousemove $((X + 30)) $((Y + HEIGHT - 12)) click 1
wait_until 50 sh -c "! xdotool search --onlyvisible --name '^Velvetdial Alarm / Reminder\$' | grep -q ." ||
  fail "OK did not close the reminder"
pass "a real click on OK closed it"

stop_clock TERM
expected="0201$(record Tea Kettle '2024-03-05 14:07' 6 09 1)"
saved=$(stored_hex Alarms)
[ "$saved" = "$expected" ] || { echo "expected $expected" >&2; echo "saved    $saved" >&2; fail "repeat rule not applied"; }
pass "the daily alarm was saved one day later"
