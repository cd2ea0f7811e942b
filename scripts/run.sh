#!/usr/bin/env bash
# Builds the clock and runs it. Without a display it runs under a virtual X server
# (with a compositor, so the opacity shows, and a notification area) and saves a
# screenshot every few seconds until Ctrl+C.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
bash scripts/deps.sh --desktop
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target velvetdial -j "$(nproc)"
exe="$root/build/app/velvetdial"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$exe"
fi

echo "No display found: running the clock under a virtual X server (Xvfb)."
# The virtual screen gets a settings folder of its own, so your own settings stay untouched.
export XDG_CONFIG_HOME="$root/build/virtual-config"
mkdir -p "$XDG_CONFIG_HOME"
displayfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$displayfile" >/dev/null 2>&1 &
pids=($!)
cleanup() { kill "${pids[@]}" 2>/dev/null || true; rm -f "$displayfile"; }
trap cleanup EXIT INT TERM
for _ in $(seq 100); do [ -s "$displayfile" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$displayfile")"
echo "The virtual screen is DISPLAY=$DISPLAY."
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
hsetroot -solid '#3a6ea5' >/dev/null 2>&1 || true
picom --backend xrender >/dev/null 2>&1 & pids+=($!)
trayer --edge bottom --align right --widthtype pixel --width 120 --height 24 >/dev/null 2>&1 & pids+=($!)
"$exe" & pids+=($!)
clock=${pids[-1]}

mkdir -p shots
shot="$root/shots/velvetdial.png"

# The first run asks for the terms of use. Nobody can click on a virtual screen, so after
# saving a picture of them this answers "I Agree" (the default button) on your behalf.
for _ in $(seq 50); do
  about=$(xdotool search --onlyvisible --name '^About$' 2>/dev/null | head -n1 || true)
  [ -n "$about" ] && break
  xdotool search --onlyvisible --name '^VelvetDial$' >/dev/null 2>&1 && break
  sleep 0.1
done
if [ -n "${about:-}" ]; then
  sleep 0.5
  import -window root "$root/shots/terms.png" 2>/dev/null || true
  echo "First run: the terms of use are on the virtual screen (shots/terms.png); agreeing to them for this virtual run."
  eval "$(xdotool getwindowgeometry --shell "$about")"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) key Return
fi
echo "Screenshots of the virtual screen every 3 seconds: $shot (Ctrl+C ends)"
while kill -0 "$clock" 2>/dev/null; do
  sleep 3
  import -window root "$shot.tmp.png" 2>/dev/null && mv "$shot.tmp.png" "$shot"
done
