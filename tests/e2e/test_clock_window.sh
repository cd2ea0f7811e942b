#!/usr/bin/env bash
# The built program under Xvfb: its window is named VelvetDial, stays above others, has
# no frame, is shaped by the colour key (the desktop shows through around the digits),
# carries the opacity, and the clock ends cleanly.
source "$(dirname "$0")/lib.sh"

start_x
hsetroot -solid '#00ff00' >/dev/null 2>&1 || xsetroot -solid '#00ff00'
prepare_settings
store_dword WinLeft 200
store_dword WinTop 150
start_clock
win=$(wait_for_clock_window)
sleep 1.5  # a few ticks: the text is the time now

state=$(xprop -id "$win" _NET_WM_STATE)
echo "$state" | grep -q _NET_WM_STATE_ABOVE || fail "not above other windows: $state"
pass "stays above other windows"

hints=$(xprop -id "$win" _MOTIF_WM_HINTS)
# flags, functions, decorations, ...: the decorations field is given (flag 0x2) and is 0
echo "$hints" | grep -Eq '= 0x[0-9a-f]*[2367abef], 0x[0-9a-f]+, 0x0,' || fail "has a frame: $hints"
pass "frameless"

type=$(xprop -id "$win" _NET_WM_WINDOW_TYPE)
echo "$type" | grep -q _NET_WM_WINDOW_TYPE_UTILITY || fail "not a utility window: $type"
echo "$state" | grep -q _NET_WM_STATE_SKIP_TASKBAR || fail "would get a taskbar entry: $state"
echo "$state" | grep -q _NET_WM_STATE_SKIP_PAGER || fail "would show in the pager: $state"
pass "no taskbar entry (a utility window that skips the taskbar and pager)"

expect_opacity "$win" 128
pass "opacity 128 of 255"

eval "$(xdotool getwindowgeometry --shell "$win")"
[ "$X" -eq 200 ] && [ "$Y" -eq 150 ] || fail "window at $X,$Y instead of 200,150"
pass "placed where stored"

# Without a compositor the opacity is not applied, but the shape is: the desktop's green
# must show through the keyed-out black, and the navy digits must be there.
import -window root "$WORK/shot.png"
colors=$(convert "$WORK/shot.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" -format %c histogram:info:-)
green=$(echo "$colors" | awk '/#00FF00/ {s+=$1} END {print s+0}')
black=$(echo "$colors" | awk '/#000000 / {s+=$1} END {print s+0}')
navy=$(echo "$colors" | awk '/#000080/ {s+=$1} END {print s+0}')
total=$(( WIDTH * HEIGHT ))
[ "$green" -gt $(( total / 3 )) ] || fail "background not keyed out: $green of $total green"
[ "$navy" -gt 20 ] || fail "no navy digits visible ($navy pixels)"
[ "$black" -lt $(( total / 10 )) ] || fail "black background shows: $black pixels"
pass "shaped by the colour key: $green/$total desktop pixels, $navy navy text pixels"

# Under a real window manager, a window opened later over the clock stays below it.
openbox --sm-disable >"$WORK/openbox.log" 2>&1 &
PIDS+=($!)
wait_until 50 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' || fail "no window manager"
xmessage -geometry +190+140 "a window opened later" &
PIDS+=($!)
wait_until 50 sh -c 'xdotool search --onlyvisible --class xmessage | grep -q .' || fail "no xmessage"
sleep 0.5
stacking=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g')
other=$(printf '0x%x' "$(xdotool search --onlyvisible --class xmessage | head -n1)")
clockid=$(printf '0x%x' "$win")
order=$(for w in $stacking; do [ $((w)) -eq $((other)) ] && echo other; [ $((w)) -eq $((clockid)) ] && echo clock; done | tr '\n' ' ')
[ "$order" = "other clock " ] || fail "stacking bottom to top is '$order' ($stacking)"
pass "stays above a window opened later"

stop_clock TERM
pass "ends on SIGTERM"
