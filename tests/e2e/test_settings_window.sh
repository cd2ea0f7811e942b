#!/usr/bin/env bash
# The settings window under a real window manager, with real clicks and keys: a double click
# on the clock opens it; a typed time format, the opacity slider moved with the keyboard and
# an unticked "Shadow" act on the clock at once; OK saves them and closes the window. Before
# that, the clock's menu opens where the right button is released, not where it was pressed.
source "$(dirname "$0")/lib.sh"

# The screen position of the clock's open popup menu, or nothing.
menu_origin() {
  local w
  for w in $(xdotool search --onlyvisible --pid "$CLOCK_PID" 2>/dev/null); do
    xwininfo -id "$w" | grep -q 'Override Redirect State: yes' && { client_origin "$w"; return; }
  done
}
width_of() { xwininfo -id "$1" | awk '/Width:/ {print $2}'; }

start_x
start_window_manager
prepare_settings
# With the background shown the whole clock takes clicks, not only the pixels of its digits.
store_dword Background 1
store_dword WinLeft 40
store_dword WinTop 40
start_clock
clock=$(wait_for_clock_window)
sleep 1  # a few ticks: the clock has the size of its text
# Where the window manager let it be; every click below is relative to that.
read -r kx ky < <(client_origin "$clock")

# Right button: pressed on the clock, dragged down over where entries would be, released.
xdotool mousemove $((kx + 10)) $((ky + 10)) mousedown 3
sleep 0.5
[ -z "$(menu_origin)" ] || fail "the menu opened at the press"
xdotool mousemove $((kx + 30)) $((ky + 55))
sleep 0.3
xdotool mouseup 3
wait_until 30 bash -c "$(declare -f menu_origin client_origin); CLOCK_PID=$CLOCK_PID; [ -n \"\$(menu_origin)\" ]" ||
  fail "no menu after the release"
[ "$(menu_origin)" = "$((kx + 30)) $((ky + 55))" ] ||
  fail "the menu opened at $(menu_origin), not at the release ($((kx + 30)) $((ky + 55)))"
[ -z "$(window_named 'Clock Settings')" ] && [ -z "$(window_named 'Alarms and reminders')" ] ||
  fail "the drag chose an entry"
xdotool key Escape
pass "the menu opens where the right button is released, and a drag chooses nothing"

xdotool mousemove $((kx + 10)) $((ky + 10)) click --repeat 2 --delay 80 1
wait_until 50 sh -c "xdotool search --onlyvisible --name '^Clock Settings\$' | grep -q ." ||
  fail "a double click did not open the settings window"
settings=$(window_named 'Clock Settings')
read -r sx sy < <(client_origin "$settings")
pass "a double click on the clock opens the settings window"

# Asks for a close box only: neither minimise nor maximise among its functions and
# decorations (openbox draws its own buttons regardless), and a fixed size.
read -r _ _ _ functions decorations _ < <(xprop -id "$settings" _MOTIF_WM_HINTS | tr -d ',')
(( (functions & 0x19) == 0 && (decorations & 0x61) == 0 && (functions & 0x20) )) ||
  fail "the frame asks for more than a close box: $functions $decorations"
xprop -id "$settings" WM_NORMAL_HINTS | grep -q 'minimum size: 250 by 328' &&
  xprop -id "$settings" WM_NORMAL_HINTS | grep -q 'maximum size: 250 by 328' ||
  fail "the settings window can be resized"
pass "a fixed-size tool window that asks for a close box only"

# A new time format, typed: the clock narrows as the text shortens.
before=$(width_of "$clock")
xdotool mousemove $((sx + 150)) $((sy + 190)) click 1
xdotool key ctrl+a
xdotool type --delay 60 "hh:nn"
wait_until 20 sh -c "[ \$(xwininfo -id $clock | awk '/Width:/ {print \$2}') -lt $before ]" ||
  fail "the clock did not follow the typed format (width $before)"
pass "the clock shows the typed format at once"

# Three controls back in the tab order (past the depth and size sliders) is the opacity
# slider; three steps right make 53.
xdotool key shift+Tab shift+Tab shift+Tab Right Right Right
wait_until 20 bash -c "$(declare -f expect_opacity fail); expect_opacity $clock 120" ||
  fail "the opacity did not follow the slider"
pass "the opacity slider moved with the keyboard changes the clock at once"

xdotool mousemove $((sx + 18)) $((sy + 219)) click 1   # "Shadow"
sleep 0.3
xdotool mousemove $((sx + 27)) $((sy + 312)) click 1   # "OK"
wait_until 30 sh -c "! xdotool search --onlyvisible --name '^Clock Settings\$' | grep -q ." ||
  fail "OK did not close the settings window"
[ "$(stored_hex TimeFormat)" = "$(printf 'hh:nn' | od -An -tx1 | tr -d ' \n' | tr a-f A-F)00" ] ||
  fail "TimeFormat saved as $(stored_hex TimeFormat)"
[ "$(stored_int Alpha)" = 120 ] || fail "Alpha saved as $(stored_int Alpha)"
[ "$(stored_int Shadow)" = 0 ] || fail "Shadow saved as $(stored_int Shadow)"
[ "$(stored_int Hidden)" = 0 ] || fail "Hidden saved as $(stored_int Hidden)"
expect_opacity "$clock" 120
pass "OK saved the format, the opacity and the shadow, and closed the window"

stop_clock TERM
