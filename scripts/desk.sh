#!/usr/bin/env bash
# Builds the page and the desktop program (optimised Linux build) and starts
# Tarnix Desk. It needs a display: a desktop session, or a virtual one such as
# `xvfb-run -a scripts/desk.sh`.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "scripts/desk.sh: no display (DISPLAY and WAYLAND_DISPLAY are unset)." >&2
  echo "Run it in a desktop session, or under a virtual display: xvfb-run -a scripts/desk.sh" >&2
  exit 1
fi

bash scripts/setup.sh >/dev/null
(cd desktop/ui && npm ci --no-audit --no-fund --loglevel=error >/dev/null && npm run build >/dev/null)
cmake --preset linux-release -DTARNIX_PAGE_DIR="$root/desktop/ui/dist" >/dev/null
cmake --build --preset linux-release --target orvane_desktop >/dev/null
desk=$(find build/linux-release -name orvane_desktop -type f -perm -u+x | head -1)
exec "$desk" "$@"
