#!/usr/bin/env bash
# The alarms without a mouse, under a real window manager, with keys alone (no click, no
# pointer): F10 opens the list, Insert adds an alarm whose name is typed, Return confirms,
# Escape closes the list and saves; F10 again, an arrow key and Delete remove it. Then an
# alarm with a reminder text made with Ctrl+N and Tab, and its reminder, when due, dismissed
# with Return. The store is read after each step.
source "$(dirname "$0")/lib.sh"

# The wall clock stands still at what this file says until the test writes another time.
export TZ=UTC LANG=C.UTF-8 FAKETIME_DONT_FAKE_MONOTONIC=1 FAKETIME_NO_CACHE=1
CLOCK_FILE="$WORK/faketime"
echo "2024-03-05 14:07:00" >"$CLOCK_FILE"

# The window with the keyboard focus is window $1 (named $2).
expect_focus() {
  wait_until 50 sh -c "[ \"\$(xdotool getwindowfocus)\" = $1 ]" || fail "$2 has no keyboard focus"
}
# The stored alarms, one line each: name|reminder|repeat kind|armed|due.
stored_alarms() {
  /usr/bin/python3 - "$STORE" "$HERE/../../scripts" <<'PY'
import datetime, sys
sys.path.insert(0, sys.argv[2])
import alarmvalue as a
values = a.read_store(sys.argv[1])
if "Alarms" in values:
    for alarm in a.parse_alarms(values["Alarms"][1]):
        due = a.moment(alarm["when"]) + datetime.timedelta(milliseconds=500)  # to the second
        print("%s|%s|%d|%s|%s" % (alarm["name"], alarm["reminder"], alarm["kind"], alarm["armed"],
                                  due.strftime("%Y-%m-%d %H:%M:%S")))
PY
}
expect_stored() {  # what stored_alarms prints, or nothing; then what the step did
  local stored
  stored=$(stored_alarms)
  [ "$stored" = "$1" ] || { echo "stored:   $stored" >&2; echo "expected: $1" >&2; fail "$2: not stored so"; }
  pass "$2; the store holds ${1:-no alarm}"
}

start_x
start_window_manager
prepare_settings
start_clock env LD_PRELOAD="$libfaketime" FAKETIME_TIMESTAMP_FILE="$CLOCK_FILE"
clock=$(wait_for_clock_window)
expect_stored "" "the clock started"
# The clock takes the keyboard as a window manager gives it (its own activation, no click).
xdotool windowactivate --sync "$clock" 2>/dev/null || xdotool windowfocus --sync "$clock"

# 1. F10, Insert, a name over the preset one, Return; the list is not saved before it closes.
xdotool key F10
list=$(wait_for_window "Alarms and reminders")
expect_focus "$list" "the alarms list"
xdotool key Insert
editor=$(wait_for_window "Alarm / reminder details")
expect_focus "$editor" "the editor"
xdotool type --delay 40 "Tea time"
xdotool key Return
wait_for_no_window "Alarm / reminder details"
expect_focus "$list" "the alarms list, back from the editor,"
expect_stored "" "Insert, a typed name and Return made an alarm"

# 2. Escape closes the list, which saves.
xdotool key Escape
wait_for_no_window "Alarms and reminders"
expect_stored "Tea time||0|True|2024-03-05 14:08:00" "Escape closed the list"

# 3. F10 again, the first row with an arrow key, Delete, Escape.
xdotool windowactivate --sync "$clock" 2>/dev/null || xdotool windowfocus --sync "$clock"
xdotool key F10
list=$(wait_for_window "Alarms and reminders")
expect_focus "$list" "the alarms list, opened again,"
# Deleted from the list at once; the store follows when the list closes.
xdotool key Down Delete
xdotool key Escape
wait_for_no_window "Alarms and reminders"
expect_stored "" "Escape closed the list"

# 4. Ctrl+N; after the name, Shift+Tab back past Cancel and OK to "Display reminder", Space
# ticks it and moves into the text, Tab leaves the text for OK, Return presses it.
xdotool windowactivate --sync "$clock" 2>/dev/null || xdotool windowfocus --sync "$clock"
xdotool key F10
list=$(wait_for_window "Alarms and reminders")
xdotool key ctrl+n
editor=$(wait_for_window "Alarm / reminder details")
xdotool type --delay 40 "Kettle"
xdotool key shift+Tab shift+Tab shift+Tab space
xdotool type --delay 40 "Water on"
xdotool key Tab Return
wait_for_no_window "Alarm / reminder details"
xdotool key Escape
wait_for_no_window "Alarms and reminders"
expect_stored "Kettle|Water on|0|True|2024-03-05 14:08:00" "Ctrl+N, Tab and Space made a reminder"

# 5. Its time comes: the reminder has the keyboard, and Return dismisses it as OK does.
echo "2024-03-05 14:08:30" >"$CLOCK_FILE"
reminder=$(wait_for_window "Velvetdial Alarm / Reminder")
expect_focus "$reminder" "the reminder"
xdotool key Return
wait_for_no_window "Velvetdial Alarm / Reminder"
stop_clock TERM
expect_stored "Kettle|Water on|0|False|2024-03-05 14:08:00" "Return dismissed the reminder"
