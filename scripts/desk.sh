#!/usr/bin/env bash
# Builds the page and the desktop program (optimised Linux build) and starts
# Tarnix Desk. It needs a display: a desktop session, or a virtual one such as
# `xvfb-run -a scripts/desk.sh`. Each step says what it does on standard
# error, and runs only when it has something to do: the first start installs
# what the build needs (scripts/setup.sh linux page) and configures the
# build; the page's packages are installed again only when its lockfile
# changed, the page is built again only when one of its sources changed, and
# the program only when something it is built from changed.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=$root/build/linux-release
ui=$root/desktop/ui
steps_name=scripts/desk.sh
. "$root/scripts/steps.sh"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  say "no display (DISPLAY and WAYLAND_DISPLAY are unset)."
  echo "Run it in a desktop session, or under a virtual display: xvfb-run -a scripts/desk.sh" >&2
  exit 1
fi

if [ ! -f "$build/CMakeCache.txt" ] || ! command -v npm >/dev/null; then
  say "installing what the desk's build needs"
  bash scripts/setup.sh linux page >&2 || { say "the installation failed"; exit 1; }
fi

# The page: its packages as locked, then its build.
if ! cmp -s "$ui/package-lock.json" "$ui/node_modules/.tarnix-installed-lock.json"; then
  step "installing the page's packages (npm ci in desktop/ui)" \
    sh -c 'cd "$1" && npm ci --no-audit --no-fund --loglevel=error && cp package-lock.json node_modules/.tarnix-installed-lock.json' \
    sh "$ui"
fi
changed=""
if [ -f "$ui/dist/index.html" ]; then
  changed=$(find "$ui" \( -path "$ui/node_modules" -o -path "$ui/dist" \) -prune -o -type f \
    -newer "$ui/dist/index.html" -print -quit)
fi
if [ ! -f "$ui/dist/index.html" ] || [ -n "$changed" ] ||
  [ "$ui/node_modules/.tarnix-installed-lock.json" -nt "$ui/dist/index.html" ]; then
  step "building the page (desktop/ui/dist)" sh -c 'cd "$1" && npm run build' sh "$ui"
fi

if ! grep -qxF "TARNIX_PAGE_DIR:PATH=$ui/dist" "$build/CMakeCache.txt" 2>/dev/null; then
  step "configuring the linux-release build (build/linux-release)" \
    cmake --preset linux-release -DTARNIX_PAGE_DIR="$ui/dist"
fi
build_target "$build" orvane_desktop
exec "$build/desktop/orvane_desktop" "$@"
