#!/usr/bin/env bash
# The colour key as a person sees it. Without a compositing manager a shape cuts the key
# colour out, at the screen's own scale too (no key-coloured pixel leaks around the digits at
# scale 2). With one, the window is see-through where it is keyed: the digits' edges blend
# with the desktop, with no fringe of the key colour, and clicks there reach the desktop. The
# clock follows a compositor that stops and starts while it runs.
source "$(dirname "$0")/lib.sh"

# Colour counts of the window's area on a screenshot: "count colour" lines.
window_colours() {
  import -window root "$WORK/shot.png"
  local g
  g=$(xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4}
    /Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h "+" x "+" y}')
  convert "$WORK/shot.png" -crop "$g" -format %c histogram:info:-
}
count_of() { awk -v c="$1" 'index($0, c " ") {s += $1} END {print s + 0}'; }
# Pixels darker than a near-white: on a white desktop with white digits, any is a fringe.
fringe() { awk -F'[(),]' '$2 < 240 || $3 < 240 || $4 < 240 {s += $1} END {print s + 0}'; }

start_x
hsetroot -solid '#00ff00' >/dev/null 2>&1
prepare_settings
store_dword WinLeft 100
store_dword WinTop 100
for scale in 1 2; do
  start_clock env QT_SCALE_FACTOR=$scale
  win=$(wait_for_clock_window)
  sleep 1.5
  colours=$(window_colours "$win")
  key=$(echo "$colours" | count_of '#000000')
  navy=$(echo "$colours" | count_of '#000080')
  [ "$key" -eq 0 ] || fail "scale $scale: $key pixels of the key colour show around the digits"
  [ "$navy" -gt 20 ] || fail "scale $scale: no digits ($navy navy pixels)"
  stop_clock TERM
done
pass "no compositor: the key is cut out exactly at scale 1 and 2"

# White digits on a white desktop, opaque, no shadow: every pixel must stay white when the
# edges blend with the desktop; blended with the black key they show as a grey fringe.
hsetroot -solid '#ffffff' >/dev/null 2>&1
store_dword Alpha 255
store_dword Shadow 0
store_dword FontSize 30
store_dword FontColor $((0xFFFFFF))
start_compositor() {
  picom --config /dev/null --backend xrender >"$WORK/picom.log" 2>&1 &
  PICOM_PID=$!
  PIDS+=("$PICOM_PID")
  sleep 1
}
start_compositor
start_clock
win=$(wait_for_clock_window)
sleep 1.5
edge=$(window_colours "$win" | fringe)
[ "$edge" -eq 0 ] || fail "with a compositor, $edge fringe pixels around the digits"
pass "with a compositor the digits' edges blend with the desktop: no fringe"

# The compositor stops: the clock goes back to its shape at once.
kill "$PICOM_PID"
sleep 1.5
colours=$(window_colours "$win")
[ "$(echo "$colours" | count_of '#000000')" -eq 0 ] || fail "after the compositor stopped the key shows"
[ "$(echo "$colours" | fringe)" -gt 0 ] || fail "no shape after the compositor stopped?"
pass "the compositor stops: the shape cuts the key out again"
start_compositor
sleep 1
[ "$(window_colours "$win" | fringe)" -eq 0 ] || fail "the fringe stayed after the compositor came back"
pass "the compositor comes back: no fringe again"
stop_clock TERM

# Clicks on a see-through pixel reach the desktop; on the digits they reach the clock.
store_dword FontColor $((0x800000))
start_clock
win=$(wait_for_clock_window)
sleep 1.5
menus() { { xdotool search --onlyvisible --class velvetdial 2>/dev/null || true; } | wc -l; }
eval "$(xdotool getwindowgeometry --shell "$win")"
import -window root "$WORK/shot.png"
digit=$(convert "$WORK/shot.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage txt:- |
  awk -F'[:, ]+' '/#000080/ && !found {print $1, $2; found = 1}')
[ -n "$digit" ] || fail "no digit pixel found"
read -r dx dy <<<"$digit"
before=$(menus)
xdotool mousemove $((X + WIDTH - 1)) $((Y + 1)) click 3
sleep 0.5
[ "$(menus)" -eq "$before" ] || fail "a click on a see-through pixel opened the clock's menu"
xdotool mousemove $((X + dx)) $((Y + dy)) click 3
wait_until 20 sh -c "[ \$(xdotool search --onlyvisible --class velvetdial 2>/dev/null | wc -l) -gt $before ]" ||
  fail "a click on the digits did not reach the clock"
xdotool key Escape
pass "clicks on see-through pixels reach the desktop, clicks on the digits the clock"
stop_clock TERM
