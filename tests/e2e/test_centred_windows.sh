#!/usr/bin/env bash
# The windows that open in the middle of the screen have their whole frame there, title bar
# included, under a real window manager: the settings window, the About window and a
# reminder. The frame comes from the window manager only after the window is shown. Two
# reminders due together: the second opens a title bar's height right of and below the
# first, both wholly on the screen.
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
# Two reminders due together, two seconds after the start.
store_binary_hex Alarms "0202$(record Tea Kettle '2024-03-05 14:08' 0 09)$(record Toast Bread '2024-03-05 14:08' 0 09)"
start_clock env LD_PRELOAD="$libfaketime" FAKETIME='@2024-03-05 14:07:58'
clock=$(wait_for_clock_window)

reminders() { xdotool search --onlyvisible --name '^Velvetdial Alarm / Reminder$' 2>/dev/null; }
wait_until 100 sh -c "[ \$(xdotool search --onlyvisible --name '^Velvetdial Alarm / Reminder\$' | wc -l) -eq 2 ]" ||
  fail "not two reminder windows: $(reminders | wc -l)"
# The first is the one nearer the top-left corner.
mapfile -t shown < <(for w in $(reminders); do
  wait_for_steady_window "$w" || true
  echo "$(frame_of "$w") $w"
done | sort -n)
read -r x1 y1 w1 h1 first <<<"${shown[0]}"
read -r x2 y2 w2 h2 second <<<"${shown[1]}"
expect_centred "$first" "the first reminder"
top=$(xprop -id "$second" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g' | awk '{print $3}')
(( top > 0 )) || fail "the second reminder has no title bar"
# One step, as far right as down: at least the frame's top, so that the first's title bar
# stays in sight, or the style's title bar height where that is more.
step=$((x2 - x1))
(( y2 - y1 == step && step >= top && step < 2 * top )) ||
  fail "the second reminder's frame at $x2,$y2 is not one title bar's height (the frame's top is $top) right of and below the first's at $x1,$y1"
pass "the second reminder's frame is $step px right of and below the first's (the frame's top is $top)"
for f in "$x1 $y1 $w1 $h1" "$x2 $y2 $w2 $h2"; do
  read -r fx fy fw fh <<<"$f"
  (( fx >= 0 && fy >= 0 && fx + fw <= 1024 && fy + fh <= 768 )) ||
    fail "a reminder's frame at $fx,$fy ${fw}x$fh is not wholly on the screen"
done
pass "both reminders are wholly on the screen"
# The second closed with Return, the first with a click on its OK.
xdotool windowactivate --sync "$second" key Return
wait_until 50 sh -c "[ \$(xdotool search --onlyvisible --name '^Velvetdial Alarm / Reminder\$' | wc -l) -eq 1 ]" ||
  fail "Return did not close the second reminder"
read -r rx ry < <(client_origin "$first")
rh=$(xwininfo -id "$first" | awk '/Height:/ {print $2}')
xdotool mousemove $((rx + 30)) $((ry + rh - 12)) click 1  # OK
wait_until 50 sh -c "! xdotool search --onlyvisible --name '^Velvetdial Alarm / Reminder\$' | grep -q ." ||
  fail "OK did not close the first reminder"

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
