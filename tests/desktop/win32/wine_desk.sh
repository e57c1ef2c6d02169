#!/usr/bin/env bash
# Runs a Windows test program in a throwaway Wine prefix of its own, with an
# Xvfb display of its own, and passes it the desk program's path.
# Usage: wine_desk.sh WINE64 TEST_EXE DESK_EXE
set -euo pipefail
trap 'echo "wine_desk.sh: line $LINENO failed (status $?): $BASH_COMMAND" >&2' ERR
wine=$1
test_exe=$(realpath "$2") desk_exe=$(realpath "$3")
. "$(dirname "$0")/../../../scripts/wine_prefix.sh"
work=$(mktemp -d)
xvfb_pid=""
cleanup() {
  wine_prefix_stop
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display and writes its number once it accepts clients
# (a screen of TARNIX_XVFB_SCREEN when set).
mkfifo "$work/display"
Xvfb -displayfd 3 -nolisten tcp -screen 0 "${TARNIX_XVFB_SCREEN:-1280x800x24}" 3>"$work/display" </dev/null >/dev/null 2>&1 &
xvfb_pid=$!
read -r display <"$work/display"
export DISPLAY=":$display"

wine_prefix_start "$wine"

desk_windows=$(cd "$work" && "$wine" winepath -w "$desk_exe" 2>/dev/null </dev/null)
cd "$work"
TARNIX_DESK_EXE=$desk_windows "$wine" "$test_exe" --gtest_color=no </dev/null
