# Shared helpers of the desktop tests: each test gets its own X server, its own
# per-user config folder and, when it asks, a notification area; all of it ends with the test.
set -euo pipefail

EXE="$(realpath "$1")"
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
WORK="$(mktemp -d /tmp/vd-e2e-XXXXXX)"
export XDG_CONFIG_HOME="$WORK/config"
# The single-instance lock and hand-over socket live here, apart from the real session's.
export XDG_RUNTIME_DIR="$WORK/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
export VELVETDIAL_AUDIO_SINK="fakesink sync=true"
STORE="$XDG_CONFIG_HOME/VelvetDial/registry.db"
PIDS=()
CLOCK_PID=""
# libfaketime's library for threaded programs, for the runs under a faked wall clock.
libfaketime=$(ls /usr/lib/*/faketime/libfaketimeMT.so.1 2>/dev/null | head -n1 || true)

cleanup() {
  local pid
  for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
pass() { echo "ok: $*"; }
# A test that cannot run here (ctest counts status 77 as skipped).
skip() { echo "SKIP: $*"; exit 77; }

# Waits up to $1 tenths of a second for the command after it to succeed.
wait_until() {
  local tries=$1; shift
  for _ in $(seq "$tries"); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
  return 1
}

# An X server of this test's own: Xvfb picks a free display and names it (-displayfd).
# The screen is 1024x768 unless a size is given ("1280x800").
# A second size ("800x600") gives the server a second screen, :N.1.
start_x() {
  local screens=(-screen 0 "${1:-1024x768}x24")
  [ -n "${2:-}" ] && screens+=(-screen 1 "$2x24")
  Xvfb -displayfd 3 "${screens[@]}" -nolisten tcp -noreset 3>"$WORK/display" \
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
# Alarm records for store_binary_hex Alarms "0201$(record ...)" (a count of one, then the record).
ext_hex() {  # "YYYY-mm-dd HH:MM[:SS]" [days added] as the 80-bit extended bytes of its day count
  python3 - "$1" "${2:-0}" <<'PY'
import datetime, struct, sys
t = datetime.datetime.fromisoformat(sys.argv[1])
# The day count as a double, then the days added to it in double arithmetic, as the program does.
d = (t - datetime.datetime(1899, 12, 30)).total_seconds() / 86400 + float(sys.argv[2])
bits = struct.unpack('<Q', struct.pack('<d', d))[0]
e = (bits >> 52) & 0x7FF
sig = (1 << 63) | ((bits & ((1 << 52) - 1)) << 11)
print(struct.pack('<QH', sig, ((bits >> 63) << 15) | (e - 1023 + 16383)).hex().upper())
PY
}

record() {  # name, text, when, kind, armed byte[, days added]: a record of ASCII fields, no sound
  local hex
  hex() { printf '06%02X' "${#1}"; printf '%s' "$1" | od -An -tx1 | tr -d ' \n' | tr a-f A-F; }
  printf '%s0600%s05%s02%02X%s0600' "$(hex "$1")" "$(hex "$2")" "$(ext_hex "$3" "${6:-0}")" "$4" "$5"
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


# Upper-case hex as a registry file's bytes: lower case, comma-separated, 25 to a line with
# a backslash at the end of each line that goes on and two blanks before the next.
reg_hex() {
  printf '%s' "$1" | tr A-F a-f | sed 's/../&,/g; s/,$//' | fold -w 75 | sed '$!s/$/\\/; 2,$s/^/  /'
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
clock_visible() { xdotool search --onlyvisible --name '^VelvetDial$' | grep -q .; }

# The clock's icon window, docked inside trayer's panel (empty when there is none).
tray_icon() {
  xwininfo -root -tree | awk '/\("panel" "trayer"\)/ {p = 1; next}
    p && /\("velvetdial" / && / 22x22|x2[0-9]\+/ {print $1; exit}'
}
icon_docked() { [ -n "$(tray_icon)" ]; }

# Waits up to $2 tenths of a second for the store to hold the value $1 (a save writes it).
wait_for_stored() {
  wait_until "$2" sh -c "[ -n \"\$(sqlite3 '$STORE' \"SELECT 1 FROM reg_values WHERE name = '$1'\")\" ]"
}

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

# Waits until a window stops moving (a window manager frames and places a new window in
# steps): its client origin is the same twice in a row, a quarter second apart.
wait_for_steady_window() {
  local before now
  before=$(client_origin "$1")
  for _ in $(seq 20); do
    sleep 0.25
    now=$(client_origin "$1")
    [ "$now" = "$before" ] && return 0
    before=$now
  done
  return 1
}

# The visible window with exactly this title, or nothing.
window_named() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1; }
# Waits up to 10 s for the visible window with exactly this title and prints it, or fails.
wait_for_window() {
  wait_until 100 sh -c "xdotool search --onlyvisible --name '^$1\$' | grep -q ." ||
    { cat "$WORK/clock.log" >&2; fail "no window \"$1\""; }
  window_named "$1"
}
# Waits up to 10 s for the window with exactly this title to be gone, or fails.
wait_for_no_window() {
  wait_until 100 sh -c "! xdotool search --onlyvisible --name '^$1\$' | grep -q ." ||
    fail "the window \"$1\" stayed open"
}

# Starts openbox, a real window manager (frames, focus, its close key), and waits for it.
start_window_manager() {
  openbox --sm-disable >"$WORK/openbox.log" 2>&1 &
  PIDS+=($!)
  wait_until 50 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' ||
    fail "no window manager"
}


# A shape of a window as "x y width height" lines, one per rectangle, after a first line
# "shaped" or "unshaped" (X SHAPE extension, on $DISPLAY): the bounding shape (what is drawn),
# or with "input" as second argument the input shape (what takes the mouse).
shape_rectangles() {
  python3 - "$1" "${2:-bounding}" <<'PY'
import ctypes, sys
x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
xext = ctypes.cdll.LoadLibrary("libXext.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
display = x11.XOpenDisplay(None)
if not display:
    sys.exit("no X display")
window = ctypes.c_ulong(int(sys.argv[1], 0))

class Rectangle(ctypes.Structure):
    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short),
                ("width", ctypes.c_ushort), ("height", ctypes.c_ushort)]

kind = 2 if sys.argv[2] == "input" else 0  # ShapeInput, ShapeBounding
xext.XShapeGetRectangles.restype = ctypes.POINTER(Rectangle)
xext.XShapeGetRectangles.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                     ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int)]
count, ordering = ctypes.c_int(), ctypes.c_int()
rectangles = xext.XShapeGetRectangles(display, window, kind, ctypes.byref(count), ctypes.byref(ordering))
# An unshaped window's shape is its one rectangle.
print("shaped" if count.value > 1 else "unshaped")
for i in range(count.value):
    r = rectangles[i]
    print(r.x, r.y, r.width, r.height)
PY
}
