#!/usr/bin/env bash
# Under a real window manager (openbox): the clock comes up where it was stored, every time,
# and stays there through its first ticks and resizes; and it is on every workspace.
source "$(dirname "$0")/lib.sh"

start_x
start_window_manager
prepare_settings

# openbox puts a freshly mapped window elsewhere now and then; each start must still end
# where the clock was stored, and save that place again.
places=("40 40" "300 200" "40 40" "613 517" "40 40" "300 200")
for place in "${places[@]}"; do
  read -r left top <<<"$place"
  store_dword WinLeft "$left"
  store_dword WinTop "$top"
  start_clock
  win=$(wait_for_clock_window)
  sleep 1  # the first ticks resize the window to its text
  read -r x y <<<"$(client_origin "$win")"
  [ "$x" = "$left" ] && [ "$y" = "$top" ] || fail "stored at $left,$top, shown at $x,$y"
  stop_clock TERM
  [ "$(stored_int WinLeft),$(stored_int WinTop)" = "$left,$top" ] ||
    fail "saved at $(stored_int WinLeft),$(stored_int WinTop) instead of $left,$top"
done
pass "${#places[@]} starts in a row: shown and saved where stored"

# A desktop clock is on every workspace.
start_clock
win=$(wait_for_clock_window)
viewable() { xwininfo -id "$1" | grep -q 'Map State: IsViewable'; }
for desktop in 1 2 0; do
  wmctrl -s "$desktop"
  sleep 0.3
  viewable "$win" || fail "the clock is not shown on workspace $desktop"
done
pass "shown on every workspace"

# Hidden and shown again, it is still on every workspace.
eval "$(xdotool getwindowgeometry --shell "$win")"
xdotool mousemove $((X + 10)) $((Y + HEIGHT / 2)) click 3
sleep 0.5
xdotool key Down Down Return  # "Hide": without a notification area the clock stays
wmctrl -s 1
sleep 0.3
viewable "$win" || fail "the clock left the other workspaces"
pass "still on every workspace after a menu command"
stop_clock TERM
