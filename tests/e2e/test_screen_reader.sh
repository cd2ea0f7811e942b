#!/usr/bin/env bash
# What a screen reader finds: the desktop's accessibility tree (AT-SPI, on a session bus of
# the test's own) for the settings window, its font dialog, the About window, the alarms list,
# the alarm editor and a reminder. Every control that takes the keyboard focus has a name, no
# two in one window share one, the names the program gives are each there, each window shows
# at least the controls of its own (a tree read too early checks nothing), and the list
# announces each row whole.
[ -n "${VD_SESSION_BUS:-}" ] || VD_SESSION_BUS=1 exec dbus-run-session -- bash "$0" "$@"
source "$(dirname "$0")/lib.sh"

export TZ=UTC LANG=C.UTF-8 FAKETIME_DONT_FAKE_MONOTONIC=1 FAKETIME_NO_CACHE=1
# Qt speaks to the accessibility bus whether or not a screen reader says it runs.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
CLOCK_FILE="$WORK/faketime"
echo "2024-03-05 14:07:00" >"$CLOCK_FILE"

names_in() {  # window title, then the checker's options: --min N, --expect NAME, --list-row TEXT
  /usr/bin/python3 "$HERE/atspi_names.py" "$CLOCK_PID" "$@" >"$WORK/names.txt" 2>&1 ||
    { cat "$WORK/names.txt" >&2; fail "$1: what a screen reader finds is not right"; }
  pass "$1: $(grep -vc '^FAIL' "$WORK/names.txt") controls, each named, no name twice"
}
focus_clock() { xdotool windowactivate --sync "$clock" 2>/dev/null || xdotool windowfocus --sync "$clock"; }

start_x
start_window_manager
prepare_settings
# One alarm in the list, with a reminder text and a sound, due at 14:10.
store_binary_hex Alarms "0201$(record Tea Kettle '2024-03-05 14:10' 6 09)"
start_clock env LD_PRELOAD="$libfaketime" FAKETIME_TIMESTAMP_FILE="$CLOCK_FILE"
clock=$(wait_for_clock_window)

focus_clock
xdotool key ctrl+p
wait_for_window "Clock Settings" >/dev/null
# Its own sixteen controls (Qt may show the format box's text field as a seventeenth).
names_in "Clock Settings" --min 16 --expect Font --expect "Font colour" --expect Opacity \
  --expect "Font size" --expect "Shadow depth" --expect "Time format:" --expect "Time format text" \
  --expect "Shadow colour" --expect "Background colour"
# The window opens at "Font ...": Space opens the font dialog, Qt's chooser inside it (how
# many controls that has is Qt's affair; the names given to its parts are checked).
xdotool windowactivate --sync "$(window_named 'Clock Settings')" key space
wait_for_window "Font" >/dev/null
names_in "Font" --expect "Font family" --expect "Font family text" --expect "Font style" \
  --expect "Font style text" --expect "Font size" --expect "Font size text" --expect "Font colour"
xdotool key Escape
wait_for_no_window "Font"
xdotool key Escape

focus_clock
xdotool key ctrl+a
wait_for_window "About" >/dev/null
# Opened from the clock, not as the first run's terms: the mail and home-page links, the
# terms and OK ("I Don't Agree" is hidden).
names_in "About" --min 4 --expect "Terms of use" --expect OK
xdotool windowactivate --sync "$(window_named About)" key Return

focus_clock
xdotool key F10
wait_for_window "Alarms and reminders" >/dev/null
names_in "Alarms and reminders" --min 6 --expect Alarms \
  --list-row Tea --list-row "Enabled: Yes" --list-row "Repeat: Daily"

xdotool key Insert
wait_for_window "Alarm / reminder details" >/dev/null
names_in "Alarm / reminder details" --min 13 --expect "Alarm name" --expect "Alarm date" \
  --expect "Alarm time" --expect "Sound file" --expect "Browse for a sound file" \
  --expect "Preview sound" --expect "Reminder text" --expect "Repeat:"
xdotool key Escape
xdotool key Escape

echo "2024-03-05 14:10:05" >"$CLOCK_FILE"
wait_for_window "Velvetdial Alarm / Reminder" >/dev/null
names_in "Velvetdial Alarm / Reminder" --min 3 --expect "Reminder text"
