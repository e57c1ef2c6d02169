#!/usr/bin/env bash
# Runs the console program `tarnix` in the caller's folder, passing every
# argument on, after bringing the program up to date. With --windows as the
# first argument, runs the Windows build under Wine. The first run installs
# what the build needs (scripts/setup.sh) and configures the build; later
# runs only build what changed. A failed build shows its errors and ends
# the run with status 1.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
preset=linux-release
program=$root/build/linux-release/cli/tarnix
if [ "${1:-}" = "--windows" ]; then
  shift
  preset=windows
  program=$root/build/windows/cli/tarnix.exe
fi
# step WHAT COMMAND...: runs the command quietly; on failure shows its output.
step() {
  local what=$1 log
  shift
  if ! log=$("$@" 2>&1); then
    printf '%s\n' "$log" >&2
    echo "scripts/run.sh: $what failed" >&2
    exit 1
  fi
}
if [ ! -f "$root/build/$preset/CMakeCache.txt" ]; then
  step "installing the build's packages" bash "$root/scripts/setup.sh"
  step "configuring the build" cmake -S "$root" --preset "$preset"
fi
step "the build" cmake --build "$root/build/$preset" --target tarnix
if [ "$preset" = windows ]; then
  export WINEDEBUG=-all
  exec /usr/lib/wine/wine64 "$program" "$@"
fi
exec "$program" "$@"
