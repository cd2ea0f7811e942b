# Shared helpers of the install tests: the build folder and the source tree they check, and
# a work folder that ends with the test.
set -euo pipefail

BUILD="$(realpath "$1")"
SOURCE="$(realpath "$2")"
WORK="$(mktemp -d /tmp/vd-install-XXXXXX)"
APP_ID=org.example.VelvetDial
ICON_SIZES=(16 22 24 32 48 64 128 256)
VERSION=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BUILD/CMakeCache.txt")
# Commands run at the end, last added first.
CLEANUPS=("rm -rf '$WORK'")
run_cleanups() {
  local i
  for ((i = ${#CLEANUPS[@]} - 1; i >= 0; i--)); do eval "${CLEANUPS[i]}" || true; done
}
trap run_cleanups EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
pass() { echo "ok: $*"; }
skip() { echo "SKIP: $*"; exit 77; }

# Every long option that the program's --help lists.
help_options() { "$1" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u; }
