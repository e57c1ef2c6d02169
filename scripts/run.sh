#!/usr/bin/env bash
# Runs the console program `tarnix` in the caller's folder, passing every
# argument on, after bringing the program up to date. With --windows as the
# first argument, runs the Windows build under Wine, in a Wine prefix of the
# project's own: $XDG_STATE_HOME/tarnix/wine (~/.local/state/tarnix/wine),
# never the caller's own prefix. The first run installs what that build
# needs (scripts/setup.sh: the Linux build's packages; for --windows also
# MinGW-w64, Wine, the WebView2 SDK and Brotli's sources) and configures the
# build; later runs build only what changed. Each step says what it does on
# standard error, the build with its own progress; standard output is the
# program's alone. A failed step ends the run with status 1.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
preset=linux-release
parts=(linux)
program=$root/build/linux-release/cli/tarnix
if [ "${1:-}" = "--windows" ]; then
  shift
  preset=windows
  parts=(linux windows)
  program=$root/build/windows/cli/tarnix.exe
fi
build=$root/build/$preset
steps_name=scripts/run.sh
. "$root/scripts/steps.sh"

if [ ! -f "$build/CMakeCache.txt" ]; then
  say "installing what the $preset build needs"
  bash "$root/scripts/setup.sh" "${parts[@]}" >&2 || { say "the installation failed"; exit 1; }
  step "configuring the $preset build (build/$preset)" cmake -S "$root" --preset "$preset"
fi
build_target "$build" tarnix

if [ "$preset" = windows ]; then
  wine=/usr/lib/wine/wine64
  export WINEPREFIX=${XDG_STATE_HOME:-$HOME/.local/state}/tarnix/wine WINEDEBUG=-all
  if [ ! -d "$WINEPREFIX/drive_c/windows/system32" ]; then
    say "making the Windows program's Wine prefix in $WINEPREFIX (once)"
    mkdir -p "$WINEPREFIX"
    # No Mono or Gecko: the console program needs neither, and their
    # installers would ask. Into no pipe: the services it starts live on.
    WINEDLLOVERRIDES="mscoree,mshtml=" "$wine" wineboot -i </dev/null >/dev/null 2>&1 || true
    if [ ! -d "$WINEPREFIX/drive_c/windows/system32" ]; then
      say "the Wine prefix $WINEPREFIX was not made"
      exit 1
    fi
  fi
  # The prefix's server and services first, with no pipes attached: one
  # started by the program would hold a pipe that the program's output goes
  # to (`scripts/run.sh --windows list | less`) after the program has ended.
  "$(dirname "$wine")/wineserver" -p60 </dev/null >/dev/null 2>&1 || true
  "$wine" cmd /c exit </dev/null >/dev/null 2>&1 || true
  exec "$wine" "$program" "$@"
fi
exec "$program" "$@"
