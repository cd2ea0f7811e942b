#!/usr/bin/env bash
# The windows that open in the middle of the screen have their whole frame there, title bar
# included, under a real window manager: the settings window, the About window and a
# reminder. The frame comes from the window manager only after the window is shown.
source "$(dirname "$0")/lib.sh"

export TZ=UTC LANG=C.UTF-8 FAKETIME_DONT_FAKE_MONOTONIC=1

# "x y width height" of a window's outer frame, from its client area and the frame extents
# the window manager announces for it.
frame_of() {
  local extents left right top bottom x y w h
  extents=$(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
  read -r left right top bottom <<<"$extents"
  read -r x y < <(client_origin "$1")
  w=$(xwininfo -id "$1" | awk '/Width:/ {print $2}')
  h=$(xwininfo -id "$1" | awk '/Height:/ {print $2}')
  echo $((x - left)) $((y - top)) $((w + left + right)) $((h + top + bottom))
}

# The frame of window $1 (named $2) is centred on the 1024 x 768 screen, within a pixel.
expect_centred() {
  local fx fy fw fh dx dy
  wait_for_steady_window "$1" || true
  xprop -id "$1" _NET_FRAME_EXTENTS | grep -q '=' || fail "$2 has no frame"
  read -r fx fy fw fh < <(frame_of "$1")
  dx=$((2 * fx + fw - 1024))
  dy=$((2 * fy + fh - 768))
  (( dx >= -2 && dx <= 2 && dy >= -2 && dy <= 2 )) ||
    fail "$2: frame at $fx,$fy ${fw}x$fh is not centred on the screen"
  pass "$2: the frame is centred ($fx,$fy ${fw}x$fh)"
}

start_x
start_window_manager
prepare_settings
# A reminder due two seconds after the start.
store_binary_hex Alarms "0201$(record Tea Kettle '2024-03-05 14:08' 0 09)"
start_clock env LD_PRELOAD="$libfaketime" FAKETIME='@2024-03-05 14:07:58'
clock=$(wait_for_clock_window)

wait_until 100 sh -c "xdotool search --onlyvisible --name '^Velvetdial Alarm / Reminder\$' | grep -q ." ||
  fail "no reminder window"
reminder=$(window_named 'Velvetdial Alarm / Reminder')
expect_centred "$reminder" "the reminder"
read -r rx ry < <(client_origin "$reminder")
rh=$(xwininfo -id "$reminder" | awk '/Height:/ {print $2}')
xdotool mousemove $((rx + 30)) $((ry + rh - 12)) click 1  # OK
wait_until 50 sh -c "! xdotool search --onlyvisible --name '^Velvetdial Alarm / Reminder\$' | grep -q ." ||
  fail "OK did not close the reminder"

xdotool windowactivate --sync "$clock" 2>/dev/null || xdotool windowfocus --sync "$clock"
xdotool key ctrl+p
wait_until 50 sh -c "xdotool search --onlyvisible --name '^Clock Settings\$' | grep -q ." ||
  fail "Ctrl+P did not open the settings window"
expect_centred "$(window_named 'Clock Settings')" "the settings window"

xdotool windowactivate --sync "$clock" 2>/dev/null || xdotool windowfocus --sync "$clock"
xdotool key ctrl+a
wait_until 50 sh -c "xdotool search --onlyvisible --name '^About\$' | grep -q ." ||
  fail "Ctrl+A did not open the About window"
expect_centred "$(window_named 'About')" "the About window"
