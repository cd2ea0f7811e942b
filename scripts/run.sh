#!/usr/bin/env bash
# Builds the clock and runs it. Without a display it runs under a virtual X server
# (with a compositor, so the opacity shows, and a notification area) and saves a
# screenshot every few seconds until Ctrl+C.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
bash scripts/deps.sh --desktop
bash scripts/build.sh build -DVD_TESTS=OFF -DVD_BENCH=OFF
exe="$root/build/app/velvetdial"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$exe"
fi

echo "No display found: running the clock under a virtual X server (Xvfb)."
disp=":$((90 + RANDOM % 100))"
Xvfb "$disp" -screen 0 1024x768x24 -nolisten tcp -noreset >/dev/null 2>&1 &
pids=($!)
cleanup() { kill "${pids[@]}" 2>/dev/null || true; }
trap cleanup EXIT INT TERM
export DISPLAY="$disp"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
hsetroot -solid '#3a6ea5' >/dev/null 2>&1 || true
picom --backend xrender >/dev/null 2>&1 & pids+=($!)
trayer --edge bottom --align right --widthtype pixel --width 120 --height 24 >/dev/null 2>&1 & pids+=($!)
"$exe" & pids+=($!)
clock=${pids[-1]}

mkdir -p shots
shot="$root/shots/velvetdial.png"
echo "Screenshots of the virtual screen every 3 seconds: $shot (Ctrl+C ends)"
while kill -0 "$clock" 2>/dev/null; do
  sleep 3
  import -window root "$shot.tmp.png" 2>/dev/null && mv "$shot.tmp.png" "$shot"
done
