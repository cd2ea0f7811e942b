#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing need, when missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl-dev
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  libsqlite3-dev sqlite3 libx11-dev libxcb1-dev libxcb-shape0-dev libxcb-xfixes0-dev
  googletest libgtest-dev libbenchmark-dev
  fonts-dejavu-core fonts-dejavu-extra fonts-urw-base35
  desktop-file-utils appstream groff-base file dpkg-dev
)
if [ "${1:-}" = "--desktop" ]; then
  PACKAGES+=(xvfb xauth xdotool trayer x11-utils x11-apps imagemagick faketime picom hsetroot openbox python3 sqlite3 wmctrl
    weston xwayland qt6-wayland libxext6 strace tzdata
    dbus-daemon at-spi2-core python3-pyatspi)
  # The window managers of the desktop test over them, each started as a session would start
  # it (Marco reads its settings schemas from mate-settings-daemon-common).
  PACKAGES+=(kwin-x11 mutter xfwm4 marco mate-settings-daemon-common metacity fluxbox icewm i3-wm
    dwm awesome)
  # The fuzz targets: clang with libFuzzer and the sanitizers' run-time libraries.
  PACKAGES+=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "Installing needs root or sudo: ${missing[*]}" >&2; exit 1; }
  SUDO="sudo"
fi
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
