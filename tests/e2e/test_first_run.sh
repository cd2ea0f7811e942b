#!/usr/bin/env bash
# The first run, with an empty store: the terms come before anything else. "I Agree" starts
# the clock with its defaults and writes the autostart entry, and the settings key is first
# written by a save; "I Don't Agree" ends the program with no settings key and the entry in
# place; the next start asks again, and closing the terms with the close box ends it too.
# The two links of the terms window open through the desktop's handler.
source "$(dirname "$0")/lib.sh"

settings_key_exists() {
  [ -e "$STORE" ] &&
    [ "$(sqlite3 "$STORE" "SELECT count(*) FROM reg_keys WHERE path = 'Software\VelvetDial1.1';")" = 1 ]
}
AUTOSTART="$XDG_CONFIG_HOME/autostart/VelvetDial.desktop"
wait_for_terms() {
  wait_until 100 sh -c "xdotool search --onlyvisible --name '^About\$' | grep -q ." ||
    { cat "$WORK/clock.log" >&2; fail "the terms window did not appear"; }
  wait_for_steady_window "$(window_named About)" || fail "the terms window does not stay put"
  window_named About
}
wait_for_end() {
  wait_until 100 sh -c "! kill -0 $CLOCK_PID" || fail "the program did not end"
  wait "$CLOCK_PID" 2>/dev/null || true
}

# The desktop's handler for addresses: it notes each argument it is given.
mkdir -p "$WORK/bin"
cat >"$WORK/bin/xdg-open" <<SH
#!/bin/sh
for a in "\$@"; do printf '%s\n' "\$a" >>"$WORK/opened"; done
SH
chmod +x "$WORK/bin/xdg-open"
export PATH="$WORK/bin:$PATH"

start_x
start_window_manager

# ---- accepted
start_clock
terms=$(wait_for_terms)
[ -z "$(clock_window)" ] || fail "the clock showed before the terms were answered"
pass "an empty store shows the terms first"

read -r ax ay < <(client_origin "$terms")
xdotool mousemove $((ax + 110)) $((ay + 321)) click 1   # "Home page ..."
xdotool mousemove $((ax + 360)) $((ay + 11)) click 1    # the mail address
wait_until 50 sh -c "[ \$(wc -l <'$WORK/opened' 2>/dev/null || echo 0) -ge 2 ]" ||
  fail "the links opened nothing"
[ "$(cat "$WORK/opened")" = "$(printf 'https://velvetdial.example.org\nmailto:dial@example.org')" ] ||
  fail "the links opened: $(cat "$WORK/opened")"
[ -n "$(window_named About)" ] || fail "a link closed the terms window"
pass "the two links open the home page and a mail through the desktop"

xdotool mousemove $((ax + 44)) $((ay + 322)) click 1    # "I Agree"
win=$(wait_for_clock_window)
[ -z "$(window_named About)" ] || fail "the terms window stayed open"
[ -f "$AUTOSTART" ] || fail "no autostart entry after the terms were accepted"
grep -q "^Exec=.*velvetdial" "$AUTOSTART" || fail "the autostart entry does not start the clock"
read -r x y < <(client_origin "$win")
[ "$x $y" = "0 0" ] || fail "the clock is at $x,$y, not at its default 0,0"
expect_opacity "$win" 128
settings_key_exists && fail "the settings key exists before the first save"
pass "I Agree starts the clock with its defaults and writes the autostart entry, no settings yet"

stop_clock TERM
settings_key_exists || fail "no settings key after the save at the end"
[ "$(stored_int Alpha)" = 128 ] && [ "$(stored_int Hidden)" = 0 ] || fail "the defaults were not saved"
pass "the save at the end writes the settings key"

# ---- refused, on a fresh store
rm -rf "$XDG_CONFIG_HOME"
start_clock
terms=$(wait_for_terms)
read -r ax ay < <(client_origin "$terms")
xdotool mousemove $((ax + 418)) $((ay + 323)) click 1   # "I Don't Agree"
wait_for_end
settings_key_exists && fail "a settings key remains after the refusal"
[ -f "$AUTOSTART" ] || fail "the autostart entry is missing after the refusal"
pass "I Don't Agree ends the program, leaves no settings key and keeps the autostart entry"

# ---- the next start asks again; the close box counts as not agreeing
start_clock
terms=$(wait_for_terms)
pass "the next start asks again"
xdotool windowactivate --sync "$terms" key alt+F4
wait_for_end
settings_key_exists && fail "a settings key exists after the terms were closed unanswered"
[ -f "$AUTOSTART" ] || fail "the autostart entry is missing"
pass "closing the terms with the close box ends the program without settings"
