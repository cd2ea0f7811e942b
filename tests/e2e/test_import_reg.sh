#!/usr/bin/env bash
# A registry file made by hand as the registry editor makes it (version 5.00, UTF-16LE with
# its byte-order mark, CR LF) is imported into an empty store; the clock then starts with
# those settings, and the imported alarm fires. While the clock runs an import is refused
# and changes nothing. The export of the store imports into another empty store as the
# same rows.
source "$(dirname "$0")/lib.sh"

export TZ=UTC FAKETIME_DONT_FAKE_MONOTONIC=1
rows() {  # every value row of a store, in the order first written
  sqlite3 "$1" "SELECT key, name, type, hex(data) FROM reg_values ORDER BY rowid;"
}

{
  printf 'Windows Registry Editor Version 5.00\n\n'
  printf '; brought over from the old computer\n'
  printf '[HKEY_CURRENT_USER\\Software\\VelvetDial1.1]\n'
  printf '"TimeFormat"="hh:mm:ss"\n'
  printf '"WinLeft"=dword:000000c8\n'
  printf '"WinTop"=dword:00000096\n'
  printf '"Font"="Verdana"\n'
  printf '"FontSize"=dword:00000010\n'
  printf '"FontColor"=dword:00800000\n'
  printf '"FontStyle"=dword:00000003\n'
  printf '"Alpha"=dword:000000c8\n'
  printf '"BackColor"=dword:00000000\n'
  printf '"Background"=dword:00000000\n'
  printf '"Shadow"=dword:00000001\n'
  printf '"ShadowColor"=dword:00c0c0c0\n'
  printf '"Hidden"=dword:00000000\n'
  printf '"ShadowDepth"=dword:00000002\n'
  printf '"Alarms"=hex:%s\n' "$(reg_hex "0201$(record Tea Kettle '2024-03-05 14:07' 6 09)")"
  printf '\n[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run]\n'
  printf '"VelvetDial"="C:\\\\Program Files\\\\VelvetDial\\\\VelvetDial.exe"\n\n'
} | sed 's/$/\r/' | iconv -f UTF-8 -t UTF-16LE >"$WORK/body"
{ printf '\xff\xfe'; cat "$WORK/body"; } >"$WORK/old.reg"

out=$("$EXE" --import-reg "$WORK/old.reg" 2>"$WORK/import.err") ||
  { cat "$WORK/import.err" >&2; fail "the import ended with status $?"; }
[ "$out" = "Imported $WORK/old.reg into $STORE: 15 values written, 0 deleted; 1 other key skipped." ] ||
  fail "the import said: $out"
[ "$(stored_int WinLeft)" = 200 ] || fail "WinLeft is $(stored_int WinLeft)"
pass "a version 5 file made by hand imports into an empty store"

start_x
start_clock env LD_PRELOAD="$libfaketime" FAKETIME='@2024-03-05 14:07:30'
win=$(wait_for_clock_window)
read -r x y < <(client_origin "$win")
[ "$x $y" = "200 150" ] || fail "the clock is at $x,$y, not where the file put it"
expect_opacity "$win" 200
wait_until 100 sh -c "xdotool search --onlyvisible --name '^Velvetdial Alarm / Reminder\$' | grep -q ." ||
  { cat "$WORK/clock.log" >&2; fail "the imported alarm did not fire"; }
pass "the clock starts where the file put it, and the imported alarm fires"
import -window root "$WORK/imported.png" 2>/dev/null || true

# The running clock would save over an import: it is refused and nothing changes.
before=$(rows "$STORE")
status=0
"$EXE" --import-reg "$WORK/old.reg" >/dev/null 2>"$WORK/refused.err" || status=$?
[ "$status" = 1 ] || fail "an import while the clock runs ended with $status"
grep -q 'the clock is running' "$WORK/refused.err" || fail "the refusal said: $(cat "$WORK/refused.err")"
[ "$(rows "$STORE")" = "$before" ] || fail "the refused import changed the store"
pass "an import while the clock runs is refused and changes nothing"
stop_clock TERM

# Out and into another empty store: the same rows, byte for byte.
"$EXE" --export-reg "$WORK/new.reg" >/dev/null || fail "the export ended with status $?"
[ "$(head -c 2 "$WORK/new.reg" | od -An -tx1 | tr -d ' ')" = fffe ] || fail "no byte-order mark"
iconv -f UTF-16LE -t UTF-8 "$WORK/new.reg" | grep -q $'^"WinLeft"=dword:000000c8\r$' ||
  fail "the export has no WinLeft line"
XDG_CONFIG_HOME="$WORK/other" "$EXE" --import-reg "$WORK/new.reg" >/dev/null ||
  fail "the export did not import"
[ "$(rows "$WORK/other/VelvetDial/registry.db")" = "$(rows "$STORE")" ] ||
  fail "the export imported as other rows"
pass "the export imports into an empty store as the same rows"

# A file of a few settings, as people write by hand: the store gets the rest at their
# designed values, so the clock starts without "Error reading config", and the next save
# keeps every value the file gave.
export XDG_CONFIG_HOME="$WORK/partial"
STORE="$XDG_CONFIG_HOME/VelvetDial/registry.db"
printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\VelvetDial1.1]\r\n"TimeFormat"="hh:mm"\r\n"FontColor"=dword:000000ff\r\n"ShadowColor"=dword:0000ff00\r\n' \
  >"$WORK/partial.reg"
"$EXE" --import-reg "$WORK/partial.reg" >"$WORK/partial.out" 2>&1 ||
  { cat "$WORK/partial.out" >&2; fail "the partial file did not import"; }
grep -q "11 missing settings given their designed values" "$WORK/partial.out" ||
  fail "the import said: $(cat "$WORK/partial.out")"
start_clock
win=$(wait_for_clock_window)
# A message box of the load would have come first, and by the same title: the window found
# must be the clock itself, a tool window, and the only one.
xprop -id "$win" _NET_WM_WINDOW_TYPE | grep -q _NET_WM_WINDOW_TYPE_UTILITY ||
  fail "a message came up instead of the clock: $(xprop -id "$win" WM_NAME _NET_WM_WINDOW_TYPE)"
sleep 0.5
[ "$(xdotool search --onlyvisible --name '^VelvetDial$' | wc -l)" = 1 ] || fail "a message came up"
stop_clock TERM
[ "$(stored_int FontColor)" = 255 ] && [ "$(stored_int ShadowColor)" = 65280 ] ||
  fail "the save lost the imported colours: $(stored_int FontColor), $(stored_int ShadowColor)"
[ "$(stored_hex TimeFormat)" = "68683A6D6D00" ] || fail "the time format is $(stored_hex TimeFormat)"
[ "$(stored_int Alpha)" = 128 ] && [ "$(stored_int FontSize)" = 16 ] ||
  fail "the settings the file left out are not at their designed values"
pass "a file of three settings starts the clock without a word, and the save keeps them"
