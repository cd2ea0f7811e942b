#!/usr/bin/env bash
# The clock under the window managers people use, each on an X server of its own and started
# as a session starts it: the clock comes up at its place and stays there, floats above a
# window activated after it, is on every workspace, keeps its place through a drag and
# restarts, and its own windows (settings, About, alarms, reminder) open above it. Each row
# prints one line per manager; a row that fails where the manager gives no way to hold it is
# listed in LIMITS (and in the README's table) and does not fail the test.
source "$(dirname "$0")/lib.sh"
# Each row notes its own result; a failed check goes on to the next row.
set +e

# name | command line | needs a session bus | how to go to the second workspace and back
MANAGERS=(
  "openbox|openbox --sm-disable|no|wmctrl"
  "kwin|kwin_x11|yes|wmctrl"
  "mutter|mutter --x11 --sm-disable|yes|wmctrl"
  "xfwm4|xfwm4 --sm-client-disable|yes|wmctrl"
  "marco|marco --sm-disable|yes|wmctrl"
  "metacity|metacity --sm-disable|yes|wmctrl"
  "fluxbox|fluxbox|no|wmctrl"
  "icewm|icewm|no|wmctrl"
  "i3|i3 -c \$HOME/i3.config|no|i3"
  "dwm|dwm|no|dwm"
  "awesome|awesome|no|wmctrl"
)
# Rows that a manager cannot hold, with why (the README's table says the same).
HIDES_ALL="its Show Desktop hides every window but docks and the desktop"
declare -A LIMITS=(
  [dwm:workspace]="dwm has no sticky windows: a window is on the tags it was given"
  [dwm:still-everywhere]="dwm has no sticky windows: a window is on the tags it was given"
  [openbox:show-desktop]=$HIDES_ALL
  [mutter:show-desktop]=$HIDES_ALL
  [marco:show-desktop]=$HIDES_ALL
  [metacity:show-desktop]=$HIDES_ALL
  [icewm:show-desktop]=$HIDES_ALL
)
# Only these managers, when named (VD_WINDOW_MANAGERS="openbox i3").
ONLY="${VD_WINDOW_MANAGERS:-}"

for cmd in wmctrl xlogo dbus-run-session; do
  command -v "$cmd" >/dev/null || skip "$cmd is not installed"
done

FAILED=()
row() {  # manager, row, status (0 holds), detail
  local key="$1:$2"
  if [ "$3" -eq 0 ]; then
    printf '%-9s %-16s ok\n' "$1" "$2"
  elif [ -n "${LIMITS[$key]:-}" ]; then
    printf '%-9s %-16s fails, as expected: %s\n' "$1" "$2" "${LIMITS[$key]}"
  else
    printf '%-9s %-16s FAIL: %s\n' "$1" "$2" "$4"
    FAILED+=("$key")
  fi
}

# Whether window A's top-level window (its frame, under a reparenting manager) is stacked
# above B's, as the X server stacks them.
stacked_above() {
  [ -n "$1" ] && [ -n "$2" ] || return 1
  python3 - "$1" "$2" <<'PY'
import ctypes, sys
x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                           ctypes.POINTER(ctypes.c_ulong),
                           ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                           ctypes.POINTER(ctypes.c_uint)]
display = x11.XOpenDisplay(None)

def tree(window):
    root, parent = ctypes.c_ulong(), ctypes.c_ulong()
    children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
    if not x11.XQueryTree(display, window, ctypes.byref(root), ctypes.byref(parent),
                          ctypes.byref(children), ctypes.byref(count)):
        sys.exit("no window %#x" % window)
    return root.value, parent.value, [children[i] for i in range(count.value)]

def top_level(window):
    while True:
        root, parent, _ = tree(window)
        if parent == root:
            return root, window
        window = parent

root, a = top_level(int(sys.argv[1], 0))
_, b = top_level(int(sys.argv[2], 0))
order = tree(root)[2]  # bottom to top
sys.exit(0 if order.index(a) > order.index(b) else 1)
PY
}

# A desktop window, as a desktop session has one under its windows (KWin's Show Desktop raises
# it, and does nothing at all without one); it lives until the test ends.
start_desktop_window() {
  python3 - <<'PY' &
import ctypes, time
x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
display = x11.XOpenDisplay(None)
x11.XDefaultRootWindow.restype = ctypes.c_ulong
x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x11.XCreateSimpleWindow.restype = ctypes.c_ulong
x11.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_int] * 2 + \
    [ctypes.c_uint] * 3 + [ctypes.c_ulong] * 2
window = x11.XCreateSimpleWindow(display, x11.XDefaultRootWindow(display), 0, 0, 1024, 768,
                                 0, 0, 0x336699)
x11.XInternAtom.restype = ctypes.c_ulong
x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
kind = ctypes.c_ulong(x11.XInternAtom(display, b"_NET_WM_WINDOW_TYPE_DESKTOP", 0))
x11.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_ulong,
                                ctypes.c_int, ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
x11.XChangeProperty(display, window, x11.XInternAtom(display, b"_NET_WM_WINDOW_TYPE", 0),
                    4, 32, 0, ctypes.byref(kind), 1)  # type ATOM, replace
x11.XStoreName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_char_p]
x11.XStoreName(display, window, b"desktop")
x11.XMapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XMapWindow(display, window)
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XFlush(display)
while True:
    time.sleep(3600)
PY
  PIDS+=($!)
  wait_until 30 sh -c "xdotool search --name '^desktop\$' | grep -q ."
}
# Whether a window is shown to the user: mapped, and not hidden by its manager (Mutter keeps
# the windows that Show Desktop hides mapped, marked hidden and iconic).
shown() {
  viewable "$1" || return 1
  ! xprop -id "$1" _NET_WM_STATE WM_STATE 2>/dev/null | grep -q '_NET_WM_STATE_HIDDEN\|Iconic'
}

beneath_or_missing() {  # window, how it was asked for
  if [ -n "$1" ]; then echo "is beneath the clock"; else echo "did not open${2:+ $2}"; fi
}
viewable() { [ -n "$1" ] && xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
window_appears() {  # title: waits for it, prints its id
  wait_until 50 sh -c "xdotool search --onlyvisible --name '^$1\$' | grep -q ." || return 1
  window_named "$1"
}
press_on_digits() {  # window, then xdotool's commands with the pointer on its digits
  local win=$1
  shift
  eval "$(xdotool getwindowgeometry --shell "$win")"
  # No --sync: it waits 15 s for a pointer that is there already (after a drag it is), and the
  # server keeps the move and the buttons in order anyway.
  xdotool mousemove $((X + 12)) $((Y + HEIGHT / 2)) "$@"
}
desktop_of() {  # window or "root": its workspace, or the root's current one ("all": every one)
  local value
  if [ "$1" = root ]; then
    value=$(xprop -root _NET_CURRENT_DESKTOP)
  else
    value=$(xprop -id "$1" _NET_WM_DESKTOP)
  fi
  value=${value##* = }
  [ "$value" = 4294967295 ] && value=all
  echo "$value"
}
switch_workspace() {  # how, to the second (2) or back to the first (1)
  case "$1" in
    wmctrl) wmctrl -s $(($2 - 1)) ;;
    i3) i3-msg -q workspace number "$2" >/dev/null ;;
    dwm) xdotool key "alt+$2" ;;
  esac
  sleep 0.6
}

# An i3 that floats nothing of its own accord: the clock asks to float (a utility window).
# i3 names its first workspace after the first workspace key it reads: "1" comes first.
I3_CONFIG='# i3 config file (v4)
font pango:DejaVu Sans 8
bindsym Mod1+1 workspace 1
bindsym Mod1+2 workspace 2'

run_manager() {
  local name=$1 command=$2 bus=$3 how=$4 wm win other settings about alarms reminder
  local left=40 top=40
  export HOME="$WORK/home-$name"
  mkdir -p "$HOME"
  printf '%s\n' "$I3_CONFIG" >"$HOME/i3.config"
  start_x
  if [ "$bus" = yes ]; then
    # The manager's session bus is the clock's too, as in a session.
    # The manager's own process is the one to end: dbus-run-session then ends its bus.
    dbus-run-session -- sh -c "echo \$\$ >'$WORK/pid'; echo \"\$DBUS_SESSION_BUS_ADDRESS\" \
      >'$WORK/bus'; exec $command" >"$WORK/$name.log" 2>&1 &
    PIDS+=($!)
    wait_until 50 test -s "$WORK/bus" || { row "$name" start 1 "no session bus"; return; }
    wm=$(cat "$WORK/pid")
    export DBUS_SESSION_BUS_ADDRESS="$(cat "$WORK/bus")"
    rm "$WORK/bus" "$WORK/pid"
  else
    eval "$command" >"$WORK/$name.log" 2>&1 &
    wm=$!
    unset DBUS_SESSION_BUS_ADDRESS
  fi
  PIDS+=("$wm")
  if ! wait_until 100 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"'; then
    cat "$WORK/$name.log" >&2
    row "$name" start 1 "the manager did not start"
    kill "$wm" "$XVFB_PID" 2>/dev/null || true
    return
  fi
  sleep 0.5
  if [ "$how" = wmctrl ]; then
    # Some start with one workspace (KWin): four, as most desktops have.
    wmctrl -n 4 2>/dev/null
    wait_until 20 sh -c '[ "$(wmctrl -d | wc -l)" -ge 2 ]'
    start_desktop_window
  fi

  rm -rf "$XDG_CONFIG_HOME/VelvetDial"
  prepare_settings
  store_dword WinLeft $left
  store_dword WinTop $top
  start_clock
  win=$(wait_for_clock_window)
  sleep 1  # the first ticks resize the window to its text
  local at steady
  at=$(client_origin "$win")
  sleep 0.5
  steady=$(client_origin "$win")
  # The stored place is the window's outer corner: awesome frames the clock with a border and
  # shows its own area that border's width further in, on both sides; everywhere else the
  # clock is exactly there (dwm's border is the window's own, inside xwininfo's corner).
  local edge x y framed=0
  [ "$name" = awesome ] && framed=1
  read -r x y <<<"$at"
  edge=$((x - left))
  [ "$steady" = "$at" ] && [ $((y - top)) = "$edge" ] &&
    if [ $framed = 1 ]; then [ "$edge" -ge 1 ] && [ "$edge" -le 2 ]; else [ "$edge" = 0 ]; fi
  row "$name" place $? "stored at $left,$top, shown at $at, then $steady"

  xlogo -geometry 300x200+20+20 2>/dev/null &
  other=$!
  PIDS+=("$other")
  local logo
  wait_until 50 sh -c "xdotool search --onlyvisible --class xlogo | grep -q ." || true
  logo=$(xdotool search --onlyvisible --class xlogo | head -n1)
  xdotool windowactivate "$logo" 2>/dev/null || xdotool windowfocus "$logo"
  sleep 0.5
  stacked_above "$win" "$logo"
  row "$name" above-others $? "a window activated later covers the clock"

  switch_workspace "$how" 2
  # Compositing managers (KWin, Mutter) keep a window of another workspace mapped and leave
  # it out of the picture: there the workspace each window is on, as the manager has it, says.
  viewable "$win" && { ! viewable "$logo" ||
    [ "$(desktop_of "$win"),$(desktop_of "$logo"),$(desktop_of root)" = all,0,1 ]; }
  row "$name" workspace $? "on the second workspace the clock is $(viewable "$win" && echo shown ||
    echo hidden), the other window $(viewable "$logo" && echo shown || echo hidden) (workspaces:\
 clock $(desktop_of "$win"), other $(desktop_of "$logo"), current $(desktop_of root))"
  switch_workspace "$how" 1

  # Show Desktop counts only where it hides the other window (it hides it, or covers it with
  # the desktop): the clock is then still shown, above the desktop.
  local desktop
  desktop=$(window_named desktop)
  wmctrl -k on 2>/dev/null
  sleep 0.5
  if ! shown "$logo" || { [ -n "$desktop" ] && stacked_above "$desktop" "$logo"; }; then
    shown "$win" && { [ -z "$desktop" ] || stacked_above "$win" "$desktop"; }
    row "$name" show-desktop $? "Show Desktop hid the clock"
  else
    printf '%-9s %-16s none: Show Desktop hid nothing here\n' "$name" show-desktop
  fi
  wmctrl -k off 2>/dev/null
  sleep 0.3
  kill "$other" 2>/dev/null
  sleep 0.3

  # A real drag on the digits: the place where it was dropped is the one saved.
  read -r left top <<<"$(client_origin "$win")"
  press_on_digits "$win" mousedown 1
  xdotool mousemove_relative --sync 30 20
  sleep 0.1
  xdotool mousemove_relative --sync 40 30
  sleep 0.1
  xdotool mouseup 1
  sleep 0.5
  at=$(client_origin "$win")
  [ "$at" = "$((left + 70)) $((top + 50))" ]
  row "$name" drag $? "dragged by 70,50 from $left,$top to $at"
  read -r left top <<<"$at"

  # The wheel makes the digits larger and smaller again: the clock grows and shrinks from its
  # corner, which stays where it was dropped.
  local width grown
  width=$(xwininfo -id "$win" | awk '/^  Width/ {print $2}')
  press_on_digits "$win" click 4 click 4
  sleep 0.5
  grown=$(xwininfo -id "$win" | awk '/^  Width/ {print $2}')
  at=$(client_origin "$win")
  press_on_digits "$win" click 5 click 5
  sleep 0.5
  [ "$grown" -gt "$width" ] && [ "$at" = "$left $top" ] && [ "$(client_origin "$win")" = "$left $top" ]
  row "$name" wheel $? "$width px wide, $grown after two notches at $at, then at $(client_origin "$win")"

  press_on_digits "$win" click 3
  sleep 0.5
  local menu
  menu=$(xdotool search --onlyvisible --pid "$CLOCK_PID" | while read -r w; do
    [ "$w" != "$win" ] && echo "$w"; done | head -n1)
  [ -n "$menu" ]
  row "$name" menu $? "no menu after a right click"
  xdotool key Down Down Down Return  # "About"
  about=$(window_appears About) && stacked_above "$about" "$win"
  row "$name" about-above $? "About $(beneath_or_missing "$about")"

  # The clock's own keys act while it has the keyboard: F10 opens the alarms.
  press_on_digits "$win" click 1
  wait_until 20 sh -c "xprop -root _NET_ACTIVE_WINDOW | grep -q '$(printf '%#x' "$win")\$'"
  xdotool key F10
  alarms=$(window_appears 'Alarms and reminders') && stacked_above "$alarms" "$win"
  row "$name" keys-alarms $? "the alarms window $(beneath_or_missing "$alarms" at F10)"
  # Insert in the list opens the editor of a new alarm; Escape leaves no trace of it.
  local editor=""
  if [ -n "$alarms" ]; then
    xdotool windowactivate "$alarms" 2>/dev/null
    sleep 0.3
    xdotool key Insert
    editor=$(window_appears 'Alarm / reminder details') && stacked_above "$editor" "$win"
    row "$name" editor-above $? "the editor $(beneath_or_missing "$editor" at Insert)"
    [ -n "$editor" ] && xdotool key Escape
  fi

  press_on_digits "$win" click --repeat 2 --delay 80 1
  settings=$(window_appears 'Clock Settings') && stacked_above "$settings" "$win"
  row "$name" settings-above $? \
    "the settings window $(beneath_or_missing "$settings" at a double click)"

  # With its own windows open (Mutter puts a window and its transients on one workspace),
  # the clock is still on every workspace.
  switch_workspace "$how" 2
  local here
  here=$(desktop_of "$win")
  # KWin and Mutter keep windows of other workspaces mapped: there the workspace they give
  # the clock says (awesome, which unmaps them, does not keep that number up to date).
  viewable "$win" && { [ "$name" != kwin ] && [ "$name" != mutter ] || [ "$here" = all ]; }
  row "$name" still-everywhere $? "with its windows open, on the second workspace the clock is\
 $(viewable "$win" && echo shown || echo hidden), on workspace $here"
  switch_workspace "$how" 1

  stop_clock TERM
  [ "$(stored_int WinLeft),$(stored_int WinTop)" = "$((left - edge)),$((top - edge))" ]
  row "$name" saved-drop $? \
    "saved $(stored_int WinLeft),$(stored_int WinTop), dropped at $left,$top (border $edge)"

  # Three more starts keep that place; the last one has an alarm due, whose reminder shows
  # above the clock.
  local start kept=0
  for start in 1 2 3; do
    [ "$start" = 3 ] &&
      store_binary_hex Alarms "0201$(record Tea Kettle "$(date -u -d '-1 min' '+%Y-%m-%d %H:%M')" 0 09)"
    TZ=UTC start_clock
    win=$(wait_for_clock_window)
    sleep 1
    [ "$(client_origin "$win")" = "$left $top" ] || kept=1
    [ "$start" = 3 ] && {
      reminder=$(window_appears 'Velvetdial Alarm / Reminder') && stacked_above "$reminder" "$win"
      row "$name" reminder-above $? "the reminder $(beneath_or_missing "$reminder")"
    }
    stop_clock TERM
    [ "$(stored_int WinLeft),$(stored_int WinTop)" = "$((left - edge)),$((top - edge))" ] || kept=1
  done
  row "$name" restarts $kept "three starts moved the clock from $left,$top"

  kill "$wm" 2>/dev/null
  wait "$wm" 2>/dev/null || true
  kill "$XVFB_PID"
  wait "$XVFB_PID" 2>/dev/null || true
}

for entry in "${MANAGERS[@]}"; do
  IFS='|' read -r name command bus how <<<"$entry"
  [ -n "$ONLY" ] && [[ " $ONLY " != *" $name "* ]] && continue
  if ! command -v "${command%% *}" >/dev/null; then
    row "$name" start 1 "${command%% *} is not installed"
    continue
  fi
  began=$SECONDS
  run_manager "$name" "$command" "$bus" "$how"
  echo "$name: $((SECONDS - began)) s"
done

[ ${#FAILED[@]} -eq 0 ] || fail "rows failed: ${FAILED[*]}"
pass "every row holds under every manager, or is a limit of the manager"
