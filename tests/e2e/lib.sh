# Shared helpers of the desktop tests: each test gets its own X server, its own
# per-user config folder and, when it asks, a notification area; all of it ends with the test.
set -euo pipefail

EXE="$(realpath "$1")"
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
WORK="$(mktemp -d /tmp/vd-e2e-XXXXXX)"
export XDG_CONFIG_HOME="$WORK/config"
export VELVETDIAL_AUDIO_SINK="fakesink sync=true"
STORE="$XDG_CONFIG_HOME/VelvetDial/registry.db"
PIDS=()
CLOCK_PID=""

cleanup() {
  local pid
  for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
pass() { echo "ok: $*"; }

# Waits up to $1 tenths of a second for the command after it to succeed.
wait_until() {
  local tries=$1; shift
  for _ in $(seq "$tries"); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
  return 1
}

# An X server of this test's own: Xvfb picks a free display and names it (-displayfd).
# The screen is 1024x768 unless a size is given ("1280x800").
start_x() {
  Xvfb -displayfd 3 -screen 0 "${1:-1024x768}x24" -nolisten tcp -noreset 3>"$WORK/display" \
    >"$WORK/xvfb.log" 2>&1 &
  XVFB_PID=$!
  PIDS+=("$XVFB_PID")
  wait_until 100 test -s "$WORK/display" || { cat "$WORK/xvfb.log" >&2; fail "Xvfb did not start"; }
  export DISPLAY=":$(head -n1 "$WORK/display")"
  wait_until 50 xdpyinfo || fail "Xvfb on $DISPLAY does not answer"
}

start_tray() {
  trayer --edge top --align right --widthtype pixel --width 100 --height 24 \
    --transparent false --SetDockType true >"$WORK/trayer.log" 2>&1 &
  TRAYER_PID=$!
  PIDS+=("$TRAYER_PID")
  wait_until 50 sh -c 'xprop -root _NET_SUPPORTED >/dev/null; xdotool search --class trayer' ||
    fail "trayer did not start"
  sleep 0.5
}

# The settings key with every value the clock saves; override with store_dword/store_sz.
prepare_settings() {
  mkdir -p "$(dirname "$STORE")"
  sqlite3 "$STORE" <<'SQL'
CREATE TABLE IF NOT EXISTS reg_keys   (path TEXT PRIMARY KEY COLLATE NOCASE);
CREATE TABLE IF NOT EXISTS reg_values (key  TEXT NOT NULL COLLATE NOCASE,
                                       name TEXT NOT NULL COLLATE NOCASE,
                                       type INTEGER NOT NULL,
                                       data BLOB NOT NULL,
                                       PRIMARY KEY (key, name));
INSERT OR IGNORE INTO reg_keys VALUES ('Software'), ('Software\VelvetDial1.1');
SQL
  store_sz TimeFormat "hh:mm:ss"
  store_dword WinLeft 0
  store_dword WinTop 0
  store_sz Font "Verdana"
  store_dword FontSize 16
  store_dword FontColor $((0x800000))
  store_dword FontStyle 3
  store_dword Alpha 128
  store_dword BackColor 0
  store_dword Background 0
  store_dword Shadow 1
  store_dword ShadowColor $((0xC0C0C0))
  store_dword Hidden 0
  store_dword ShadowDepth 2
}

dword_hex() { local v=$(( $1 & 0xFFFFFFFF )); printf '%02X%02X%02X%02X' $((v & 255)) $((v >> 8 & 255)) $((v >> 16 & 255)) $((v >> 24 & 255)); }

store_dword() {
  sqlite3 "$STORE" "INSERT OR REPLACE INTO reg_values VALUES ('Software\VelvetDial1.1', '$1', 4, X'$(dword_hex "$2")');"
}
store_sz() {
  local hex; hex=$(printf '%s' "$2" | od -An -tx1 | tr -d ' \n')
  sqlite3 "$STORE" "INSERT OR REPLACE INTO reg_values VALUES ('Software\VelvetDial1.1', '$1', 1, X'${hex}00');"
}
store_binary_hex() {
  sqlite3 "$STORE" "INSERT OR REPLACE INTO reg_values VALUES ('Software\VelvetDial1.1', '$1', 3, X'$2');"
}
# The stored data of a value as upper-case hex.
stored_hex() {
  sqlite3 "$STORE" "SELECT hex(data) FROM reg_values WHERE key='Software\VelvetDial1.1' AND name='$1';"
}
# A stored DWORD as a signed number.
stored_int() {
  python3 - "$(stored_hex "$1")" <<'PY'
import struct, sys
print(struct.unpack('<i', bytes.fromhex(sys.argv[1]))[0])
PY
}

# The window's whole-window opacity property is about value/255 of the full scale.
expect_opacity() {
  local opacity expected
  opacity=$(xprop -id "$1" _NET_WM_WINDOW_OPACITY | awk '{print $3}')
  expected=$(( 0xFFFFFFFF * $2 / 255 ))
  [ $(( opacity - expected )) -le 1 ] && [ $(( expected - opacity )) -le 1 ] ||
    fail "opacity $opacity, expected about $expected ($2 of 255)"
}

start_clock() {
  "$@" "$EXE" >"$WORK/clock.log" 2>&1 &
  CLOCK_PID=$!
  PIDS+=("$CLOCK_PID")
}

clock_window() { xdotool search --onlyvisible --name '^VelvetDial$' 2>/dev/null | head -n1; }

wait_for_clock_window() {
  wait_until 100 sh -c "xdotool search --onlyvisible --name '^VelvetDial\$' | grep -q ." ||
    { cat "$WORK/clock.log" >&2; fail "the clock window did not appear"; }
  clock_window
}

# Ends the clock with a signal and waits for it to exit.
stop_clock() {
  kill -"${1:-TERM}" "$CLOCK_PID"
  wait_until 100 sh -c "! kill -0 $CLOCK_PID" || fail "the clock did not end after SIG${1:-TERM}"
  wait "$CLOCK_PID" 2>/dev/null || true
}

# The screen position of a window's client area ("X Y"); xdotool's own figures count the
# frame that a window manager adds.
client_origin() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4}
    END {print x, y}'
}

# The visible window with exactly this title, or nothing.
window_named() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1; }

# Starts openbox, a real window manager (frames, focus, its close key), and waits for it.
start_window_manager() {
  openbox --sm-disable >"$WORK/openbox.log" 2>&1 &
  PIDS+=($!)
  wait_until 50 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' ||
    fail "no window manager"
}
