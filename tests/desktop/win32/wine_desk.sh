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

# Each Windows program through wine_run: its output reaches ctest (or the
# `$(...)`) once it has ended, whatever Wine started meanwhile.
status=0
desk_windows=$(cd "$work" && wine_run winepath -w "$desk_exe" </dev/null 2>"$work/winepath.err") || status=$?
if [ $status != 0 ] || [ -z "$desk_windows" ]; then
  echo "wine_desk.sh: winepath -w $desk_exe ended with status $status; its output: [$desk_windows]" >&2
  cat "$work/winepath.err" >&2
  exit 1
fi
cd "$work"
TARNIX_DESK_EXE=$desk_windows wine_run "$test_exe" --gtest_color=no </dev/null || status=$?
if [ $status != 0 ]; then
  echo "wine_desk.sh: $(basename "$test_exe") ended with status $status (its output above)" >&2
  exit $status
fi
