#!/usr/bin/env bash
# The Debian package as a person meets it: cpack -G DEB builds it with its dependencies;
# dpkg -i installs it; velvetdial --version answers from /usr/bin; the menu entry's command
# starts the clock under Xvfb (the first run's terms, then the clock); dpkg -r removes it,
# and nothing of it is left outside the user's own folders. Installing needs root (as CI
# runs); a package of the same name installed by someone else is never touched.
source "$(dirname "$0")/lib.sh"

[ "$(id -u)" -eq 0 ] || skip "installing a package needs root"
command -v dpkg >/dev/null || skip "no dpkg"
if dpkg-query -W -f='${Status}' velvetdial 2>/dev/null | grep -q 'ok installed'; then
  skip "a velvetdial package is installed already; it stays as it is"
fi

(cd "$BUILD" && cpack -G DEB --config "$BUILD/CPackConfig.cmake" -B "$WORK/package") \
  >"$WORK/cpack.log" 2>&1 || { cat "$WORK/cpack.log" >&2; fail "cpack -G DEB failed"; }
deb=$(ls "$WORK"/package/velvetdial_*.deb)
[ "$(dpkg-deb -f "$deb" Package Version | tr '\n' ' ')" = "Package: velvetdial Version: $VERSION " ] ||
  fail "package name or version: $(dpkg-deb -f "$deb" Package Version)"
depends=$(dpkg-deb -f "$deb" Depends)
# From the binary (dpkg-shlibdeps); GStreamer, which the player loads at its first sound, and
# its plugins that play WAV, MP3 and Ogg.
for package in libqt6widgets6 libgstreamer1.0-0 libsqlite3-0 libc6 \
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good; do
  grep -qE "(^|, )$package( |,|$)" <<<"$depends" || fail "no dependency on $package: $depends"
done
pass "cpack built $(basename "$deb"), depending on $depends"

# Every file of the package, for the check after its removal.
files="$WORK/files"
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {sub(/^\./, "", $6); print $6}' >"$files"
grep -q '^/usr/bin/velvetdial$' "$files" || fail "no /usr/bin/velvetdial in the package"
! grep -qv '^/usr/' "$files" || fail "files outside /usr: $(grep -v '^/usr/' "$files")"

CLEANUPS+=("dpkg-query -W velvetdial >/dev/null 2>&1 && dpkg -r velvetdial >/dev/null")
dpkg -i "$deb" >"$WORK/dpkg.log" 2>&1 || { cat "$WORK/dpkg.log" >&2; fail "dpkg -i failed"; }
[ "$(PATH=/usr/bin:/bin command -v velvetdial)" = /usr/bin/velvetdial ] || fail "velvetdial is not in /usr/bin"
[ "$(/usr/bin/velvetdial --version)" = "VelvetDial $VERSION" ] || fail "velvetdial --version: $(/usr/bin/velvetdial --version)"
pass "dpkg -i installed it; /usr/bin/velvetdial --version answers"

# Launched as the menu does, by the entry's command, for a new user on a virtual screen,
# with the desktop tests' helpers (which bring a work folder of their own).
source "$SOURCE/tests/e2e/lib.sh" /usr/bin/velvetdial
CLEANUPS+=(cleanup)  # the desktop helpers' own: their processes and folder
trap run_cleanups EXIT
export HOME="$WORK/home"
mkdir -p "$HOME"
command=$(sed -n 's/^Exec=//p' "/usr/share/applications/$APP_ID.desktop")
start_x
"$SHELL" -c "$command" >"$WORK/clock.log" 2>&1 &
CLOCK_PID=$!
PIDS+=("$CLOCK_PID")
wait_until 100 sh -c "xdotool search --onlyvisible --name '^About\$' | grep -q ." ||
  { cat "$WORK/clock.log" >&2; fail "the first run's terms did not appear"; }
read -r ax ay < <(client_origin "$(window_named About)")
xdotool mousemove $((ax + 44)) $((ay + 322)) click 1  # "I Agree"
wait_for_clock_window >/dev/null
stop_clock TERM
[ -s "$STORE" ] || fail "no settings saved at $STORE"
pass "the menu entry's command started the clock: terms, then the clock; settings saved"

dpkg -r velvetdial >"$WORK/dpkg.log" 2>&1 || { cat "$WORK/dpkg.log" >&2; fail "dpkg -r failed"; }
! dpkg-query -W velvetdial >/dev/null 2>&1 || fail "dpkg still knows the package: $(dpkg-query -W -f='${Status}' velvetdial)"
while read -r file; do [ ! -e "$file" ] || fail "$file is left"; done <"$files"
left=$(find /usr /etc /opt /var -xdev \( -iname '*velvetdial*' -o -iname "*$APP_ID*" \) 2>/dev/null || true)
[ -z "$left" ] || fail "left behind: $left"
caches=$(grep -lis -e velvetdial -e "$APP_ID" /usr/share/applications/*.cache \
  /usr/share/icons/hicolor/icon-theme.cache 2>/dev/null || true)
[ -z "$caches" ] || fail "still named in $caches"
[ -s "$STORE" ] || fail "the user's own settings went with the package"
pass "dpkg -r removed it all; the user's own settings stay in their folder"
