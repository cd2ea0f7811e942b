#!/usr/bin/env bash
# Builds everything and runs every test layer: core, gui (offscreen), desktop (Xvfb),
# then the core and gui tests again under AddressSanitizer and UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh --desktop

# The desktop tests start their own X servers; nothing here may reach a real display
# or sound server.
unset DISPLAY WAYLAND_DISPLAY
export VELVETDIAL_AUDIO_SINK="fakesink sync=true"

bash scripts/build.sh build
(cd build && ctest --output-on-failure -j 2)

bash scripts/build.sh build-asan -DVD_SANITIZE=ON -DVD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
(cd build-asan && ASAN_OPTIONS=detect_leaks=0 ctest --output-on-failure -j 2 -L 'core|gui')
