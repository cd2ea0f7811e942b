#!/usr/bin/env bash
# With a real notification area (trayer): a hidden start shows only the icon; a double click
# on the icon brings the clock back and removes the icon; "Hide" from the clock's menu puts it
# back. Without a notification area, "Hide" keeps the clock on the screen.
source "$(dirname "$0")/lib.sh"

# Opens the clock's menu with a right click on the time and picks "Hide" (the second item).
menu_hide() {
  local w; w=$(clock_window)
  eval "$(xdotool getwindowgeometry --shell "$w")"
  xdotool mousemove $((X + 10)) $((Y + HEIGHT / 2)) click 3
  sleep 0.5
  xdotool key Down Down Return
}

start_x
start_tray
prepare_settings
store_dword Hidden 1
start_clock

wait_until 100 sh -c "$(declare -f tray_icon icon_docked); icon_docked" ||
  { cat "$WORK/clock.log" >&2; fail "no icon in the notification area"; }
clock_visible && fail "the clock is shown although it starts hidden"
pass "hidden start: the icon is docked and no clock is shown"

icon=$(tray_icon)
xdotool mousemove --window "$icon" 11 11 click --repeat 2 --delay 120 1
wait_until 50 clock_visible || fail "double click on the icon did not show the clock"
wait_until 50 sh -c "$(declare -f tray_icon icon_docked); ! icon_docked" || fail "the icon stayed"
pass "double click on the icon shows the clock and removes the icon"

menu_hide
wait_until 50 sh -c "$(declare -f clock_visible); ! clock_visible" || fail "Hide left the clock shown"
wait_until 50 sh -c "$(declare -f tray_icon icon_docked); icon_docked" || fail "Hide put no icon up"
pass "Hide from the menu puts the clock back into the notification area"

stop_clock TERM
[ "$(stored_int Hidden)" = 1 ] || fail "the hidden state was not saved"
pass "the hidden state is saved"

# No notification area: hiding would strand the clock, so it stays.
kill "$TRAYER_PID"
wait_until 50 sh -c '! xdotool search --class trayer | grep -q .'
store_dword Hidden 0
start_clock
wait_for_clock_window >/dev/null
menu_hide
sleep 1
clock_visible || fail "Hide without a notification area hid the clock"
pass "without a notification area Hide keeps the clock visible"
stop_clock TERM

# A hidden start before the notification area exists (as at logon): the clock shows, then
# goes into the notification area once one appears.
store_dword Hidden 1
start_clock
wait_for_clock_window >/dev/null
start_tray
wait_until 100 sh -c "$(declare -f tray_icon icon_docked); icon_docked" || fail "no icon once trayer ran"
wait_until 50 sh -c "$(declare -f clock_visible); ! clock_visible" || fail "the clock stayed shown"
pass "a hidden start goes to a notification area that appears later"
stop_clock TERM
