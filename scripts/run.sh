#!/usr/bin/env bash
# Builds and runs the console program `tarnix`, passing every argument on.
# With --windows as the first argument, runs the Windows build under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh >/dev/null
if [ "${1:-}" = "--windows" ]; then
  shift
  cmake --preset windows >/dev/null
  cmake --build --preset windows --target tarnix >/dev/null
  export WINEDEBUG=-all
  exec /usr/lib/wine/wine64 build/windows/cli/tarnix.exe "$@"
fi
cmake --preset linux-release >/dev/null
cmake --build --preset linux-release --target tarnix >/dev/null
exec build/linux-release/cli/tarnix "$@"
