#!/usr/bin/env bash
# First paint of the desk's window against a bare web view, side by side:
#
#   tests/bench/first_paint.sh BUILD_DIR ROUNDS ROUND_ROBIN
#
# BUILD_DIR is a Release build folder that has built the target first_paint
# (tests/bench/first_paint.cpp); ROUND_ROBIN is the program that times
# commands round-robin (tests/bench/round_robin.cpp). Starts its own Xvfb on
# a free display, runs `first_paint desk` and `first_paint trivial` ROUNDS
# times each (after two warm-up rounds) and prints round_robin's lines: the
# desk first, then its floor. A benchmark, not a test.
set -euo pipefail
if [ $# -ne 3 ]; then
  echo "usage: $0 BUILD_DIR ROUNDS ROUND_ROBIN" >&2
  exit 2
fi
build=$1 rounds=$2 rr=$3
probe=$build/tests/bench/first_paint
if [ ! -x "$probe" ]; then
  echo "first_paint is not built in $build" >&2
  exit 1
fi

# Xvfb picks a free display itself and writes its number to its standard
# output once it accepts connections; the read waits for that line.
xvfb_pid=""
cleanup() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
}
trap cleanup EXIT
exec {xvfb_out}< <(exec Xvfb -displayfd 1 -screen 0 1280x800x24 -nolisten tcp 2>/dev/null)
xvfb_pid=$!
number=""
read -r -t 30 -u "$xvfb_out" number || true
[ -n "$number" ] || { echo "Xvfb gave no display number" >&2; exit 1; }
export DISPLAY=":$number"
# No session bus or accessibility bus to look for.
export NO_AT_BRIDGE=1 GTK_A11Y=none

"$rr" --rounds "$rounds" --warmup 2 \
  --cmd "Tarnix Desk window" "$probe" --timeout 60 desk \; \
  --cmd "trivial WebKitGTK window" "$probe" --timeout 60 trivial
