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
check cli/ 'desktop/' "cli/ must not include desktop/"

[ $status -eq 0 ] && echo "layers: ok"
exit $status
