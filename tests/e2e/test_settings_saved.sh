#!/usr/bin/env bash
# A prepared store: the clock starts where and how it was stored, and SIGTERM (as at
# logout) saves every value back, unchanged, before the program ends.
source "$(dirname "$0")/lib.sh"

start_x
prepare_settings
store_sz TimeFormat "hh 'h' nn"
store_dword WinLeft 321
store_dword WinTop 123
store_sz Font "DejaVu Serif"
store_dword FontSize 20
store_dword FontColor $((0x0000FF))
store_dword FontStyle 1
store_dword Alpha 200
store_dword BackColor $((0x404040))
store_dword Background 1
store_dword Shadow 0
store_dword ShadowColor $((0x00FF00))
store_dword ShadowDepth 5
before=$(sqlite3 "$STORE" "SELECT name, type, hex(data) FROM reg_values WHERE name <> 'Alarms' ORDER BY name;")

start_clock
win=$(wait_for_clock_window)
eval "$(xdotool getwindowgeometry --shell "$win")"
[ "$X" -eq 321 ] && [ "$Y" -eq 123 ] || fail "window at $X,$Y instead of 321,123"
pass "placed at the stored position"
expect_opacity "$win" 200
pass "stored opacity applied"

stop_clock TERM
after=$(sqlite3 "$STORE" "SELECT name, type, hex(data) FROM reg_values WHERE name <> 'Alarms' ORDER BY name;")
[ "$before" = "$after" ] || { diff <(echo "$before") <(echo "$after") >&2; fail "values changed by a save"; }
[ "$(sqlite3 "$STORE" "SELECT count(*) FROM reg_values WHERE name='Alarms';")" = 1 ] ||
  fail "the alarms were not saved with the settings"
pass "SIGTERM saved all fourteen values unchanged, and the alarms"

# SIGHUP and SIGINT take the same path; a moved window is saved where it stands.
start_clock
win=$(wait_for_clock_window)
sleep 1  # after the first ticks have fitted the window to its text
xdotool windowmove "$win" 40 60
wait_until 30 sh -c "xdotool getwindowgeometry --shell $win | grep -q '^X=40$'" ||
  fail "the window did not move"
stop_clock HUP
[ "$(stored_int WinLeft)" = 40 ] && [ "$(stored_int WinTop)" = 60 ] ||
  fail "moved position not saved: $(stored_int WinLeft),$(stored_int WinTop)"
pass "SIGHUP saved the new position"
