#!/usr/bin/env bash
# Fails when a part includes a part it must not know about: core/ includes
# nothing of cli/ or desktop/ (both programs build on it), the window host
# nothing of the command layer it serves, and neither program anything of the
# other. Prints every offending line.
set -euo pipefail
cd "$(dirname "$0")/.."

status=0
# check FOLDER PATTERN WHY: the #include lines under FOLDER whose path matches PATTERN.
check() {
  [ -d "$1" ] || return 0
  local found
  found=$(grep -rnE --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.inc' \
            "^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]($2)" "$1" || true)
  if [ -n "$found" ]; then
    echo "$3:"
    printf '  %s\n' "$found"
    status=1
  fi
}

check core/ 'cli/|desktop/' "core/ must not include cli/ or desktop/"
check desktop/host/ 'desktop/(commands/|ui/|main)|cli/' "desktop/host/ must not include the command layer, the page or cli/"
check desktop/ 'cli/' "desktop/ must not include cli/"
# The portable host (the files of desktop/host/ itself) knows neither GTK nor
# Win32 nor either platform's host; gtk/ and win32/ do not know each other.
found=$(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]((gtk|gdk|glib|gio|webkit2|libsoup|jsc)/|glib|gio/|windows\.h|shlobj|shobjidl|objbase|WebView2|webview2|wrl/|desktop/host/(gtk|win32)/)' \
          desktop/host/*.h desktop/host/*.cpp || true)
if [ -n "$found" ]; then
  echo "desktop/host/ must not include GTK, Win32 or a platform's host:"
  printf '  %s\n' "$found"
  status=1
fi
check desktop/host/gtk/ 'desktop/host/win32/' "desktop/host/gtk/ must not include desktop/host/win32/"
check desktop/host/win32/ 'desktop/host/gtk/' "desktop/host/win32/ must not include desktop/host/gtk/"
check cli/ 'desktop/' "cli/ must not include desktop/"

[ $status -eq 0 ] && echo "layers: ok"
exit $status
