#!/usr/bin/env bash
# A stored "Alarms" value, written as the format lays it out (tags 2, 5, 6, 8, 9, 12, 20),
# survives a start and a SIGTERM byte for byte.
source "$(dirname "$0")/lib.sh"

x300=$(printf '78%.0s' $(seq 300))
alarms="0203"
# Tea: no sound, "Kettle", 1 June 2005 16:30, daily, disarmed.
alarms+="0603546561""0600""06064B6574746C65""050000000000B068960E40""0206""08""0600"
# Café (UTF-8, tag 20), a sound path, 300 bytes of text (tag 12), 31 Dec 2099 23:59, annual, armed.
alarms+="1405000000436166C3A9""060D2F746D702F6E6F6E652E776176""0C2C010000${x300}"
alarms+="0500E8933EE97FAD8E0F40""0209""09""0600"
# No name, no sound, no text, a date long before 1900, no repeat, disarmed.
alarms+="0600""0600""0600""05000000000004E6AA12C0""0200""08""0600"

start_x
prepare_settings
store_binary_hex Alarms "$alarms"
start_clock
wait_for_clock_window >/dev/null
sleep 1
stop_clock TERM

saved=$(stored_hex Alarms)
[ "$saved" = "$alarms" ] || { echo "expected $alarms" >&2; echo "saved    $saved" >&2; fail "alarms changed"; }
[ "$(sqlite3 "$STORE" "SELECT type FROM reg_values WHERE name='Alarms';")" = 3 ] || fail "not REG_BINARY"
pass "three alarms saved back byte for byte"
