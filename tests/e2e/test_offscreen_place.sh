#!/usr/bin/env bash
# A place saved on a larger screen layout: the clock shows wholly on the screen there is,
# and SIGTERM saves that place. A clock saved partly over an edge, still in reach, stays
# where it was put.
source "$(dirname "$0")/lib.sh"

start_x 1280x800
prepare_settings
store_dword WinLeft 3000
store_dword WinTop 2000

start_clock
win=$(wait_for_clock_window)
sleep 0.6  # past the first tick, which fits the window to the time
eval "$(xdotool getwindowgeometry --shell "$win")"
[ "$X" -ge 0 ] && [ "$Y" -ge 0 ] && [ $((X + WIDTH)) -le 1280 ] && [ $((Y + HEIGHT)) -le 800 ] ||
  fail "window at $X,$Y ${WIDTH}x$HEIGHT, not wholly on the 1280x800 screen"
# Brought in at the size of its text, flush with the bottom-right corner.
[ "$X" -eq $((1280 - WIDTH)) ] && [ "$Y" -eq $((800 - HEIGHT)) ] ||
  fail "window at $X,$Y ${WIDTH}x$HEIGHT instead of the bottom-right corner"
pass "saved at 3000,2000, shown at $X,$Y ${WIDTH}x$HEIGHT"
[ "$(stored_int WinLeft)" = 3000 ] || fail "the move itself changed the store"

# Something a person would see: the clock's navy digits inside the screen.
import -window root "$WORK/shot.png"
navy=$(convert "$WORK/shot.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" -format %c histogram:info:- |
  awk '/#000080/ {s+=$1} END {print s+0}')
[ "$navy" -gt 20 ] || fail "no digits visible where the clock is ($navy navy pixels)"
pass "the digits show on the screen"

stop_clock TERM
[ "$(stored_int WinLeft)" = "$X" ] && [ "$(stored_int WinTop)" = "$Y" ] ||
  fail "saved $(stored_int WinLeft),$(stored_int WinTop) instead of $X,$Y"
pass "SIGTERM saved the place it was shown at"

# The same with large digits: the whole clock is brought onto the screen, not just as much
# of it as a clock of the designed size would take.
store_dword WinLeft 3000
store_dword WinTop 2000
store_dword FontSize 40
start_clock
win=$(wait_for_clock_window)
sleep 0.6
eval "$(xdotool getwindowgeometry --shell "$win")"
[ "$WIDTH" -gt 250 ] || fail "the clock is only $WIDTH px wide with 40-point digits"
[ "$X" -eq $((1280 - WIDTH)) ] && [ "$Y" -eq $((800 - HEIGHT)) ] ||
  fail "large digits shown at $X,$Y ${WIDTH}x$HEIGHT, not wholly in the bottom-right corner"
stop_clock TERM
store_dword FontSize 16
pass "large digits brought in whole ($X,$Y ${WIDTH}x$HEIGHT)"

# Partly over the right edge, 60 px still on the screen: left alone, and saved as it was.
store_dword WinLeft 1220
store_dword WinTop 500
start_clock
win=$(wait_for_clock_window)
eval "$(xdotool getwindowgeometry --shell "$win")"
[ "$X" -eq 1220 ] && [ "$Y" -eq 500 ] || fail "a clock partly on the screen moved to $X,$Y"
stop_clock TERM
[ "$(stored_int WinLeft)" = 1220 ] && [ "$(stored_int WinTop)" = 500 ] ||
  fail "saved $(stored_int WinLeft),$(stored_int WinTop) instead of 1220,500"
pass "a clock partly over the edge stays where it was put"
