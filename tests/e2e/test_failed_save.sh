#!/usr/bin/env bash
# A store that cannot be written: the automatic save's message waits for the user, and time
# goes on meanwhile (the digits move, an alarm that falls due rings). A signal while it waits
# ends the program at once, with the failure on stderr.
source "$(dirname "$0")/lib.sh"

# The message box: a dialog window titled like the clock.
message_box() {
  local w
  for w in $(xdotool search --onlyvisible --name '^VelvetDial$' 2>/dev/null); do
    xprop -id "$w" _NET_WM_WINDOW_TYPE | grep -q _NET_WM_WINDOW_TYPE_DIALOG && { echo "$w"; return 0; }
  done
  return 1
}
reminder_visible() { xdotool search --onlyvisible --name '^Velvetdial Alarm / Reminder$' | grep -q .; }

export TZ=UTC FAKETIME_DONT_FAKE_MONOTONIC=1
start_x
start_window_manager
prepare_settings
store_binary_hex Alarms "0201$(record Tea Kettle '2024-03-05 14:09' 6 09)"
# The store can be read but not written by the user the clock runs as.
chmod 755 "$WORK" "$XDG_CONFIG_HOME"
chmod 555 "$XDG_CONFIG_HOME/VelvetDial"
chmod 444 "$STORE"
# Twenty times fast from 14:06: the save falls due after about six seconds, the alarm three
# seconds later.
start_clock setpriv --reuid=65534 --regid=65534 --clear-groups \
  env HOME="$WORK" LD_PRELOAD="$libfaketime" FAKETIME='@2024-03-05 14:06:00 x20'

clock=$(wait_for_clock_window)
wait_until 150 message_box || { cat "$WORK/clock.log" >&2; fail "no message for the failed save"; }
box=$(message_box)
xwininfo -id "$box" -tree | grep -q . || true
pass "the failed save says so"

# Time goes on while the message waits: the digits change, and the alarm rings.
eval "$(xdotool getwindowgeometry --shell "$clock")"
shot() { import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" "$1"; }
shot "$WORK/before.png"
sleep 1.5
shot "$WORK/after.png"
[ "$(compare -metric AE "$WORK/before.png" "$WORK/after.png" null: 2>&1 || true)" != 0 ] ||
  fail "the digits stood still while the message was open"
pass "the digits move while the message is open"
wait_until 100 reminder_visible || fail "the alarm did not ring while the message was open"
message_box >/dev/null || fail "the message is gone"
pass "the alarm rang while the message was open"

# At logout nobody answers the message: SIGTERM ends the program within a few seconds, and
# the failure of its last save goes to stderr.
kill -TERM "$CLOCK_PID"
wait_until 50 sh -c "! kill -0 $CLOCK_PID" || fail "still running 5 s after SIGTERM"
grep -q "Error writing config to the registry" "$WORK/clock.log" ||
  { cat "$WORK/clock.log" >&2; fail "the failed save on SIGTERM was not reported on stderr"; }
pass "SIGTERM ends it at once and reports the failed save on stderr"
