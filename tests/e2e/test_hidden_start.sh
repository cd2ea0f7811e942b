#!/usr/bin/env bash
# A clock started hidden in the notification area, as at logon, still rings its alarms and
# saves; and when the notification area goes away under it, the clock shows itself until an
# area comes back, then goes into it again.
source "$(dirname "$0")/lib.sh"

reminder_visible() { xdotool search --onlyvisible --name '^Velvetdial Alarm / Reminder$' | grep -q .; }

export TZ=UTC FAKETIME_DONT_FAKE_MONOTONIC=1
start_x
start_tray
prepare_settings
store_dword Hidden 1
store_binary_hex Alarms "0201$(record Tea Kettle '2024-03-05 14:07' 6 09)"
# The wall clock runs twenty times fast from 20 s before the alarm: it is due after about a
# second, and the two-minute save comes every six seconds.
start_clock env LD_PRELOAD="$libfaketime" FAKETIME='@2024-03-05 14:06:40 x20'

wait_until 100 sh -c "$(declare -f tray_icon icon_docked); icon_docked" ||
  { cat "$WORK/clock.log" >&2; fail "no icon in the notification area"; }
wait_until 100 reminder_visible || { cat "$WORK/clock.log" >&2; fail "the alarm did not ring"; }
clock_visible && fail "the clock showed itself for the alarm"
pass "started hidden, the alarm rang while the clock stayed in the notification area"

# The automatic save: a value taken away behind the clock's back comes back with it.
sqlite3 "$STORE" "DELETE FROM reg_values WHERE name = 'ShadowDepth'"
wait_for_stored ShadowDepth 150 || fail "no automatic save while hidden"
[ "$(stored_int Hidden)" = 1 ] || fail "the save did not keep the clock hidden"
pass "the automatic save runs while the clock is hidden"

# The panel goes away: the clock must not be lost with its icon.
kill "$TRAYER_PID"
wait_until 100 clock_visible || fail "the clock stayed out of reach after the notification area went"
pass "the notification area went away: the clock shows itself"
sqlite3 "$STORE" "DELETE FROM reg_values WHERE name = 'Hidden'"
wait_for_stored Hidden 150 || fail "no automatic save after the notification area went"
[ "$(stored_int Hidden)" = 1 ] || fail "meanwhile the clock is no longer stored as hidden"
pass "meanwhile it is still stored as hidden"

start_tray
wait_until 100 sh -c "$(declare -f tray_icon icon_docked); icon_docked" || fail "no icon in the new notification area"
wait_until 50 sh -c "$(declare -f clock_visible); ! clock_visible" || fail "the clock stayed shown"
pass "a new notification area takes the clock back"
stop_clock TERM
