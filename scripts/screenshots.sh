#!/usr/bin/env bash
# Makes the README's and the software centres' pictures under a virtual X server with a
# compositor (so the clock's opacity shows) and a window manager: docs/screenshots/clock.png,
# the clock on a desktop above a window, and docs/screenshots/alarms.png, the list of alarms. The wall clock is fixed, so the pictures only change when the program
# does. Your own settings stay untouched: the run has a settings folder of its own.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
bash scripts/deps.sh --desktop
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target velvetdial -j "$(nproc)"
out="$root/docs/screenshots"
mkdir -p "$out"

# The desktop tests' helpers: a virtual screen, a fresh store, the clock started and found.
source tests/e2e/lib.sh build/app/velvetdial
unset WAYLAND_DISPLAY
export TZ=UTC LANG=C.UTF-8 FAKETIME_DONT_FAKE_MONOTONIC=1

start_x
hsetroot -solid '#3a6ea5' >/dev/null 2>&1
picom --backend xrender >"$WORK/picom.log" 2>&1 &
PIDS+=($!)
start_window_manager

prepare_settings
store_sz TimeFormat "hh:mm:ss"
store_dword WinLeft 600
store_dword WinTop 90
store_dword FontSize 40
store_dword FontColor $((0xFFFFFF))
store_dword ShadowColor $((0x402010))
store_dword Alpha 210
alarms="0204"
alarms+=$(record "Morning tea" "Put the kettle on" "2024-03-06 10:30" 6 09)
alarms+=$(record "Project meeting" "Room 4, bring the figures" "2024-03-07 09:00" 7 09)
alarms+=$(record "Stretch" "Stand up and move" "2024-03-05 14:30" 4 09)
alarms+=$(record "Water the plants" "" "2024-03-09 18:00" 0 08)
store_binary_hex Alarms "$alarms"

libfaketime=$(ls /usr/lib/*/faketime/libfaketimeMT.so.1 | head -n1)
start_clock env LD_PRELOAD="$libfaketime" FAKETIME='@2024-03-05 14:07:00'
clock=$(wait_for_clock_window)
sleep 1.5  # a few ticks: the clock shows the time and has its size
# Where the pictures want it, whatever the window manager made of the stored place.
xdotool windowmove --sync "$clock" 600 90

# A window as it shows on the screen, frame included, with a margin of desktop around it.
frame_crop() {
  local left right top bottom x y
  read -r left right top bottom < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
  read -r x y < <(client_origin "$1")
  eval "$(xdotool getwindowgeometry --shell "$1")"
  echo "$((WIDTH + left + right + 2 * $2))x$((HEIGHT + top + bottom + 2 * $2))+$((x - left - $2))+$((y - top - $2))"
}
# Smaller files for the repository: no metadata, the strongest compression.
save_png() { convert "$1" -strip -define png:compression-level=9 "$2"; }

# F10 on the clock opens the list of alarms, away from the clock.
xdotool windowactivate --sync "$clock" 2>/dev/null || xdotool windowfocus --sync "$clock"
xdotool key F10
wait_until 100 sh -c "xdotool search --onlyvisible --name '^Alarms and reminders\$' | grep -q ." ||
  fail "the alarms list did not open"
list=$(window_named "Alarms and reminders")
xdotool windowmove --sync "$list" 40 40
sleep 1
import -window root -crop "$(frame_crop "$list" 16)" +repage "$WORK/alarms.png"
save_png "$WORK/alarms.png" "$out/alarms.png"

# The list moved under the clock, which stays above it: the clock floating on a desktop.
xdotool windowmove --sync "$list" 480 125
sleep 1
import -window root -crop 560x300+400+30 +repage "$WORK/clock.png"
save_png "$WORK/clock.png" "$out/clock.png"
stop_clock TERM
echo "Wrote $out/clock.png and $out/alarms.png"
