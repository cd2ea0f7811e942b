#!/usr/bin/env bash
# Where the clock goes when its window has a border or a frame, and when it is shown again
# off every screen: it stays where the user put it (or where the screens let it be seen),
# is saved there, and never wanders, however often it is started.
source "$(dirname "$0")/lib.sh"

# Sets the X border of a window from outside, as some window managers and tools do.
set_border() {
  python3 - "$1" "$2" <<'PY'
import ctypes, sys
x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
display = x11.XOpenDisplay(None)
x11.XSetWindowBorderWidth.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_uint]
x11.XSetWindowBorderWidth(display, int(sys.argv[1], 0), int(sys.argv[2]))
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XSync(display, 0)
PY
}
# The window's outer corner as the X server has it, its border included ("X Y"; xwininfo
# gives the corner outside the border).
outer_corner() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4}
    END {print x, y}'
}
steady_for() {  # window, seconds: its place does not change over that time
  local before now
  before=$(client_origin "$1")
  sleep "$2"
  now=$(client_origin "$1")
  [ "$now" = "$before" ]
}

start_x 1280x800
prepare_settings

# ---- an X border set from outside, no window manager: the clock stays put
store_dword WinLeft 600
store_dword WinTop 400
start_clock
win=$(wait_for_clock_window)
sleep 0.6
set_border "$win" 2
sleep 0.5
steady_for "$win" 1 || fail "the clock moves on its own: $(client_origin "$win")"
[ "$(outer_corner "$win")" = "600 400" ] || fail "the bordered clock is at $(outer_corner "$win")"
stop_clock TERM
[ "$(stored_int WinLeft),$(stored_int WinTop)" = "600,400" ] ||
  fail "saved at $(stored_int WinLeft),$(stored_int WinTop) instead of 600,400"
pass "with an X border set from outside the clock stays at 600,400 and is saved there"

# ---- a window manager that frames the clock with a border (awesome): starts keep the place
store_dword WinLeft 300
store_dword WinTop 200
mkdir -p "$WORK/awesome-home"
HOME="$WORK/awesome-home" awesome >"$WORK/awesome.log" 2>&1 &
wm=$!
PIDS+=("$wm")
wait_until 50 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' ||
  fail "awesome did not start"
# awesome names itself before it has read its configuration and taken over the screen; a window
# mapped meanwhile is adopted later where it stands, framed around it.
sleep 1
for start in 1 2 3; do
  start_clock
  win=$(wait_for_clock_window)
  sleep 1
  steady_for "$win" 0.5 || fail "start $start: the clock moves on its own"
  stop_clock TERM
  [ "$(stored_int WinLeft),$(stored_int WinTop)" = "300,200" ] ||
    fail "start $start saved $(stored_int WinLeft),$(stored_int WinTop) instead of 300,200"
done
pass "three starts under awesome keep the place 300,200"
kill "$wm"
wait "$wm" 2>/dev/null || true

# ---- shown again off every screen: the place the screens allow is the new place
start_window_manager
start_tray
store_dword WinLeft 100
store_dword WinTop 100
start_clock
win=$(wait_for_clock_window)
sleep 0.6
eval "$(xdotool getwindowgeometry --shell "$win")"
xdotool mousemove $((X + 10)) $((Y + HEIGHT / 2)) click 3
sleep 0.5
xdotool key Down Down Return  # "Hide": into the notification area
wait_until 50 sh -c '! xdotool search --onlyvisible --name "^VelvetDial\$" | grep -q .' ||
  fail "the clock did not hide"
sleep 0.5
# While it is hidden its place goes off the screens, as when a laptop leaves its dock.
xdotool windowmove "$win" 3000 2000
wait_until 20 sh -c "[ \"\$(xwininfo -id $win | awk '/Absolute upper-left X/ {print \$4}')\" = 3000 ]" ||
  fail "the hidden window did not move"
sleep 0.5  # the clock hears of it
"$EXE" >"$WORK/second.log" 2>&1 || fail "the second start ended with $?"
wait_until 50 clock_visible || fail "the second start did not bring the clock back"
sleep 2  # past the window manager's placing
read -r x y <<<"$(client_origin "$win")"
eval "$(xdotool getwindowgeometry --shell "$win")"
[ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + WIDTH)) -le 1280 ] && [ $((y + HEIGHT)) -le 800 ] ||
  fail "shown again at $x,$y ${WIDTH}x$HEIGHT, not wholly on the 1280x800 screen"
stop_clock TERM
[ "$(stored_int WinLeft),$(stored_int WinTop)" = "$x,$y" ] ||
  fail "saved at $(stored_int WinLeft),$(stored_int WinTop), shown at $x,$y"
pass "shown again off the screens: wholly on the screen at $x,$y, and saved there"
