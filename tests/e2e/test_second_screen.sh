#!/usr/bin/env bash
# The clock on the second screen of an X server (DISPLAY=:N.1): it shows and stays where it
# was stored, is saved there, and follows a compositor that starts on its screen. Everything
# it asks of the server belongs to that screen, not to the first one.
source "$(dirname "$0")/lib.sh"

start_x 1024x768 800x600
export DISPLAY="$DISPLAY.1"
prepare_settings
store_dword WinLeft 300
store_dword WinTop 200

start_clock
win=$(wait_for_clock_window)
sleep 1  # the first ticks resize the window, and the server reports each change
read -r x y <<<"$(client_origin "$win")"
[ "$x,$y" = "300,200" ] || fail "stored at 300,200, shown at $x,$y on the second screen"
pass "shown where it was stored, on the second screen"

[ "$(shape_rectangles "$win" | sed -n 1p)" = shaped ] || fail "no shape without a compositor"
picom --config /dev/null --backend xrender >"$WORK/picom.log" 2>&1 &
PIDS+=($!)
composited() {
  [ "$(shape_rectangles "$win" | sed -n 1p)" = unshaped ] &&
    [ "$(shape_rectangles "$win" input | sed -n 1p)" = shaped ]
}
wait_until 50 composited || fail "the clock did not see the compositor of its own screen"
pass "a compositor that starts on its screen is seen"

stop_clock TERM
[ "$(stored_int WinLeft),$(stored_int WinTop)" = "300,200" ] ||
  fail "saved at $(stored_int WinLeft),$(stored_int WinTop)"
pass "saved where it is"
