#!/usr/bin/env bash
# A Wayland session: under a headless weston with XWayland, and with Qt's Wayland plugin
# installed so that Qt could take Wayland, the clock comes up as an X11 window on the
# XWayland display, never speaks Wayland itself and prints no warning about it; it is
# frameless, a utility window with the same opacity, and shaped exactly as on Xvfb. A
# platform that the user names in QT_QPA_PLATFORM is still obeyed.
# Weston's X11 window manager is also a compositing manager, so the Xvfb reference runs
# with one (picom) too: the clock meets the same desktop on both. Under a compositor the
# keyed pixels are see-through, and the shape that cuts them out is the input shape.
source "$(dirname "$0")/lib.sh"

# A clock whose text never changes, so that two runs have the same shape.
settings() {
  rm -rf "$XDG_CONFIG_HOME"
  prepare_settings
  store_sz TimeFormat "'12:34'"
  store_dword WinLeft 200
  store_dword WinTop 150
}

# Succeeds when a compositing manager owns the screen's _NET_WM_CM_S0 selection.
compositing_manager() {
  python3 - <<'PY'
import ctypes, sys
x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XInternAtom.restype = ctypes.c_ulong
x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x11.XGetSelectionOwner.restype = ctypes.c_ulong
x11.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
display = x11.XOpenDisplay(None)
sys.exit(0 if display and x11.XGetSelectionOwner(display, x11.XInternAtom(display, b"_NET_WM_CM_S0", 0)) else 1)
PY
}

# What an X11 window manager and compositor read from the clock: decorations, type, opacity.
x11_look() {
  xprop -id "$1" _MOTIF_WM_HINTS _NET_WM_WINDOW_TYPE _NET_WM_WINDOW_OPACITY
}

# --- The reference: the clock on Xvfb.
start_x
picom --backend xrender >"$WORK/picom.log" 2>&1 &
PIDS+=($!)
wait_until 50 compositing_manager || fail "picom did not start"
settings
start_clock
win=$(wait_for_clock_window)
sleep 1
xvfb_look=$(x11_look "$win")
xvfb_shape=$(shape_rectangles "$win" input)
[ "$(head -n1 <<<"$xvfb_shape")" = shaped ] && [ "$(wc -l <<<"$xvfb_shape")" -gt 3 ] ||
  fail "no shape on Xvfb: $xvfb_shape"
stop_clock TERM

# --- A headless Wayland session with XWayland.
# The Wayland socket goes into this test's own runtime folder (lib.sh made it, mode 0700).
weston --backend=headless-backend.so --xwayland --socket=velvetdial-test --idle-time=0 \
  --width=1024 --height=768 --log="$WORK/weston.log" >/dev/null 2>&1 &
PIDS+=($!)
wait_until 100 grep -q 'xserver listening on display' "$WORK/weston.log" ||
  { cat "$WORK/weston.log" >&2; fail "weston started no XWayland"; }
export DISPLAY
DISPLAY=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$WORK/weston.log" | head -n1)
export WAYLAND_DISPLAY=velvetdial-test XDG_SESSION_TYPE=wayland
unset QT_QPA_PLATFORM
[ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ] || fail "no Wayland socket"
compositing_manager || fail "weston's window manager composites no X11 windows"

settings
# WAYLAND_DEBUG makes every Wayland request the clock sends show in its log.
start_clock env WAYLAND_DEBUG=client
win=$(wait_for_clock_window)
sleep 1
pgrep -f "Xwayland $DISPLAY( |$)" >/dev/null || fail "$DISPLAY is not XWayland"
pass "an X11 window on the XWayland display $DISPLAY"
! grep -q 'wl_display' "$WORK/clock.log" || fail "the clock spoke Wayland: $(head -n3 "$WORK/clock.log")"
! grep -qi 'wayland' "$WORK/clock.log" || fail "a warning about Wayland: $(cat "$WORK/clock.log")"
pass "no Wayland connection of its own, no warning"

look=$(x11_look "$win")
[ "$look" = "$xvfb_look" ] || fail "looks otherwise than on Xvfb:"$'\n'"$look"$'\n'"on Xvfb:"$'\n'"$xvfb_look"
pass "frameless utility window with the same opacity as on Xvfb"

shape=$(shape_rectangles "$win" input)
[ "$shape" = "$xvfb_shape" ] || fail "shaped otherwise than on Xvfb"
pass "shaped as on Xvfb ($(($(wc -l <<<"$shape") - 1)) rectangles)"
stop_clock TERM

# The user's own choice wins: asked for Wayland, the clock is a Wayland client with its
# window titled as usual, and nothing appears on the X11 display.
settings
start_clock env WAYLAND_DEBUG=client QT_QPA_PLATFORM=wayland
wait_until 100 grep -q 'set_title("VelvetDial")' "$WORK/clock.log" ||
  { head -n 20 "$WORK/clock.log" >&2; fail "QT_QPA_PLATFORM=wayland was not obeyed"; }
[ -z "$(clock_window)" ] || fail "an X11 window despite QT_QPA_PLATFORM=wayland"
pass "QT_QPA_PLATFORM=wayland obeyed"
stop_clock TERM

# A Wayland session without XWayland (no DISPLAY): the clock comes up as a Wayland client
# rather than failing to reach an X server.
settings
start_clock env -u DISPLAY WAYLAND_DEBUG=client
wait_until 100 grep -q 'set_title("VelvetDial")' "$WORK/clock.log" ||
  { head -n 20 "$WORK/clock.log" >&2; fail "without DISPLAY the clock did not come up on Wayland"; }
kill -0 "$CLOCK_PID" || fail "the clock ended"
pass "without XWayland the clock is a Wayland client"
stop_clock TERM
