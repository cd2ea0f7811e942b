#!/usr/bin/env bash
# The time zone changes while the clock runs, as when the time-date service points
# /etc/localtime at another zone or a laptop sets its zone by itself. Here another zone is
# bound over /etc/localtime in a mount namespace of the test's own, so the machine's zone is
# left alone. An alarm a few seconds ahead in the new zone's local time rings at its time; a
# clock started with TZ keeps TZ's zone.
source "$(dirname "$0")/lib.sh"

zones=/usr/share/zoneinfo
[ "$(id -u)" -eq 0 ] || skip "binding a zone over /etc/localtime needs root"
unshare -m true 2>/dev/null || skip "no mount namespaces here (unshare -m)"
[ -e /etc/localtime ] && [ -f "$zones/Etc/GMT+2" ] && [ -f "$zones/Asia/Kathmandu" ] ||
  skip "no zone database (tzdata) or no /etc/localtime"

# The namespace lives as long as a process in it: the clocks start in it, the zones are bound
# in it, and it goes with the test.
unshare -m --propagation private sleep 600 &
NS_PID=$!
PIDS+=("$NS_PID")
wait_until 50 sh -c "[ \"\$(readlink /proc/$NS_PID/ns/mnt)\" != \"\$(readlink /proc/self/ns/mnt)\" ]" ||
  fail "no mount namespace of the test's own"
in_namespace() { nsenter -t "$NS_PID" -m -- "$@"; }
# A copy is bound: the bind lands on the file /etc/localtime leads to, which may be one of the
# zones the test binds next.
bind_zone() {
  local copy="$WORK/zone-${1//\//-}"
  cp "$zones/$1" "$copy"
  in_namespace mount --bind "$copy" /etc/localtime
}
# Reminder windows that a clock's process shows.
reminders_of() {
  { xdotool search --all --onlyvisible --pid "$1" --name '^Velvetdial Alarm / Reminder$' \
      2>/dev/null || true; } | wc -l
}
window_of() { xdotool search --all --onlyvisible --pid "$1" --name '^VelvetDial$' 2>/dev/null | grep -q .; }

unset TZ
# Two hours behind UTC at the start, then five hours and three quarters ahead of it.
bind_zone Etc/GMT+2
start_x
# Each alarm is due 20 s from now (time enough for both clocks to start on a busy machine): by
# the new zone's clock, or by TZ's.
due_new=$(TZ=Asia/Kathmandu date -d '+20 seconds' '+%Y-%m-%d %H:%M:%S')
due_tz=$(TZ=Etc/GMT+2 date -d '+20 seconds' '+%Y-%m-%d %H:%M:%S')
due_at=$(($(date +%s) + 20))

# The clock that follows the system's zone.
prepare_settings
store_binary_hex Alarms "0201$(record Zone Kathmandu "$due_new" 0 09)"
start_clock nsenter -t "$NS_PID" -m --
follower=$CLOCK_PID

# A clock with TZ set: its alarm by TZ's clock rings, the one by the new zone's does not.
export XDG_CONFIG_HOME="$WORK/config-tz"
STORE="$XDG_CONFIG_HOME/VelvetDial/registry.db"
prepare_settings
store_binary_hex Alarms "0202$(record Kathmandu Kathmandu "$due_new" 0 09)$(record TZ TZ "$due_tz" 0 09)"
start_clock nsenter -t "$NS_PID" -m -- env TZ=Etc/GMT+2
keeper=$CLOCK_PID

wait_until 100 window_of "$follower" || { cat "$WORK/clock.log" >&2; fail "the clock did not start"; }
wait_until 100 window_of "$keeper" || { cat "$WORK/clock.log" >&2; fail "the clock with TZ did not start"; }
[ "$(date +%s)" -lt $((due_at - 4)) ] || fail "the clocks took too long to start for this test"
[ "$(reminders_of "$follower")" = 0 ] || fail "the alarm rang before the zone changed"

bind_zone Asia/Kathmandu
[ "$(in_namespace date +%z)" = "+0545" ] || fail "the new zone is not in place: $(in_namespace date)"
pass "the zone changed under the running clocks"

# It rings by the new zone's clock, where the old zone's is hours away from it: at its time,
# give or take the tick and a little slack for a busy machine.
wait_until $(((due_at - $(date +%s) + 2) * 10)) \
  sh -c "$(declare -f reminders_of); [ \$(reminders_of $follower) -ge 1 ]" ||
  fail "the alarm due by the new zone's local time did not ring"
pass "the alarm due by the new zone's local time rang"

wait_until 30 sh -c "$(declare -f reminders_of); [ \$(reminders_of $keeper) -ge 1 ]" ||
  fail "the clock with TZ did not ring its alarm by TZ's clock"
sleep 1
[ "$(reminders_of "$keeper")" = 1 ] || fail "the clock with TZ followed the system's zone"
pass "a clock with TZ kept TZ's zone"
