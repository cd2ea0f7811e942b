#!/usr/bin/env bash
# An alarm made through the windows, as a person makes one: F10 on the clock opens the list,
# Add opens the editor, a name and a reminder text are typed and a repeat rule chosen, OK
# lists it. The wall clock then reaches its time, the reminder appears with a close box only,
# a real click dismisses it, and after SIGTERM the store holds the alarm moved on a day.
source "$(dirname "$0")/lib.sh"

# The wall clock stands still at what this file says until the test writes another time;
# the timers run on the real monotonic clock.
export TZ=UTC LANG=C.UTF-8 FAKETIME_DONT_FAKE_MONOTONIC=1 FAKETIME_NO_CACHE=1
CLOCK_FILE="$WORK/faketime"
echo "2024-03-05 14:07:00" >"$CLOCK_FILE"

# Pixels of the window's client area (x, y, width, height) that are not the list's white.
ink_in() {
  local win=$1 x=$2 y=$3 w=$4 h=$5
  eval "$(xwininfo -id "$win" | awk '/Absolute upper-left X/ {print "ax=" $NF} /Absolute upper-left Y/ {print "ay=" $NF}')"
  import -window root -crop "${w}x${h}+$((ax + x))+$((ay + y))" "$WORK/crop.png"
  convert "$WORK/crop.png" -fill black +opaque white -fill white -opaque white -format '%[fx:int(w*h*(1-mean))]' info:
}

start_x
openbox --sm-disable >"$WORK/openbox.log" 2>&1 &
PIDS+=($!)
wait_until 50 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' || fail "no window manager"
prepare_settings
start_clock env LD_PRELOAD="$libfaketime" FAKETIME_TIMESTAMP_FILE="$CLOCK_FILE"
clock=$(wait_for_clock_window)

# 1. F10 on the focused clock opens the list; Add opens the editor on a new alarm.
xdotool windowactivate --sync "$clock" 2>/dev/null || xdotool windowfocus --sync "$clock"
xdotool key F10
list=$(wait_for_window "Alarms and reminders")
pass "F10 on the clock opened the alarms list"
# Row 0 lies below the toolbar and the column headers.
ROW0="4 66 180 16"
[ "$(ink_in "$list" $ROW0)" -eq 0 ] || fail "the list is not empty at the start"

xdotool mousemove --window "$list" 24 20 click 1  # Add, the first toolbar button
editor=$(wait_for_window "Alarm / reminder details")
wait_until 50 sh -c "[ \"\$(xdotool getwindowfocus)\" = $editor ]" || fail "the editor has no keyboard focus"
xdotool type --delay 40 "Tea time"  # over the preset name, which the editor selects
xdotool mousemove --window "$editor" 20 140 click 1  # "Display reminder"
xdotool type --delay 40 "Kettle on"  # the tick moved the focus into the text
xdotool key shift+Tab shift+Tab  # "Display reminder", then the repeat list beside it
xdotool key Down Down Down Down Down Down  # "Daily"
eval "$(xdotool getwindowgeometry --shell "$editor")"
xdotool mousemove --window "$editor" 40 $((HEIGHT - 294 + 276)) click 1  # OK
wait_for_no_window "Alarm / reminder details"
pass "the editor took a name, a reminder text and a repeat rule, and closed with OK"

# 2. The row is there: it has ink, and a double click on it opens its editor.
sleep 0.3
[ "$(ink_in "$list" $ROW0)" -gt 20 ] || fail "no row in the list"
xdotool mousemove --window "$list" 60 74 click --repeat 2 --delay 80 1
wait_for_window "Alarm / reminder details" >/dev/null
xdotool key Escape
wait_for_no_window "Alarm / reminder details"
pass "the list shows the alarm in a row that opens its editor"

# 3. The wall clock passes the alarm's time (one minute after Add): its reminder appears.
echo "2024-03-05 14:08:30" >"$CLOCK_FILE"
reminder=$(wait_for_window "Velvetdial Alarm / Reminder")
hints=$(xprop -id "$reminder" _MOTIF_WM_HINTS)
# flags, functions, decorations: functions given (flag 0x1) without minimise (0x8) or
# maximise (0x10), decorations given (0x2) without their buttons (0x20, 0x40). Window
# managers that follow these hints draw a close box only; openbox keeps its own buttons on
# every resizable window whatever the hints say, so the hints are what is checked here.
read -r flags functions decorations < <(echo "$hints" | sed 's/.*= //; s/,//g' | awk '{print $1, $2, $3}')
(( (flags & 0x3) == 0x3 && (functions & 0x18) == 0 && (decorations & 0x60) == 0 )) ||
  fail "the reminder offers more than a close box: $hints"
(( functions & 0x20 )) || fail "the reminder has no close box: $hints"
pass "the reminder appeared at its time, asking the window manager for a close box only"

eval "$(xdotool getwindowgeometry --shell "$reminder")"
xdotool mousemove --window "$reminder" 30 $((HEIGHT - 12)) click 1  # OK
wait_for_no_window "Velvetdial Alarm / Reminder"
pass "a real click on OK dismissed it"

# 4. After SIGTERM the store holds the alarm as its daily rule left it: a day later, armed.
stop_clock TERM
expected=$(python3 <<'PY'
import datetime, struct
# The times as the program counts them: days since 1899-12-30 as doubles, in its own steps.
day = float((datetime.date(2024, 3, 5) - datetime.date(1899, 12, 30)).days)
now = day + ((14 * 60 + 7) * 60 * 1000) / 86400000.0
when = (now + 1.0 / 1440.0) + 1.0
bits = struct.unpack('<Q', struct.pack('<d', when))[0]
e = (bits >> 52) & 0x7FF
significand = (1 << 63) | ((bits & ((1 << 52) - 1)) << 11)
extended = struct.pack('<QH', significand, e - 1023 + 16383)
def text(s):
    return bytes([6, len(s)]) + s.encode()
value = bytes([2, 1]) + text('Tea time') + text('') + text('Kettle on') + b'\x05' + extended
value += bytes([2, 6, 9]) + text('')
print(value.hex().upper())
PY
)
saved=$(stored_hex Alarms)
[ "$saved" = "$expected" ] || { echo "expected $expected" >&2; echo "saved    $saved" >&2; fail "not stored as made"; }
pass "the store holds \"Tea time\", daily, armed, one day on"

# 5. An alarm still being added is none of the user's yet: SIGTERM (a logout) while its
# editor is open stores the alarms as they were, without it.
before=$(stored_hex Alarms)
start_clock env LD_PRELOAD="$libfaketime" FAKETIME_TIMESTAMP_FILE="$CLOCK_FILE"
clock=$(wait_for_clock_window)
xdotool windowactivate --sync "$clock" 2>/dev/null || xdotool windowfocus --sync "$clock"
xdotool key F10
list=$(wait_for_window "Alarms and reminders")
xdotool mousemove --window "$list" 24 20 click 1  # Add
wait_for_window "Alarm / reminder details" >/dev/null
xdotool type --delay 40 "Half made"
stop_clock TERM
[ "$(stored_hex Alarms)" = "$before" ] ||
  fail "SIGTERM with the editor open stored the unfinished alarm: $(stored_hex Alarms)"
pass "SIGTERM with the editor of a new alarm open stores nothing of it"
