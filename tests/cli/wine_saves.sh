#!/usr/bin/env bash
# How the Windows program saves config.json under Wine, in a prefix of its
# own: through a link (a synced settings folder) into the file it leads to,
# also when that file is not there yet, and with several programs saving at once, each of which must succeed (the
# last save wins).
# Usage: wine_saves.sh <tarnix.exe> <fake launcher .exe> [wine64]
set -euo pipefail
tarnix=$(realpath "$1") launcher=$(realpath "$2") wine=${3:-/usr/lib/wine/wine64}
. "$(dirname "$0")/../../scripts/wine_prefix.sh"
trap wine_prefix_stop EXIT
wine_prefix_start "$wine"
cd "$WINEPREFIX"

drive=$WINEPREFIX/drive_c
config_dir=$(ls -d "$drive"/users/*/AppData/Roaming)/tarnix
config=$config_dir/config.json
mkdir -p "$drive/jdks/jdk21/bin"
cp "$launcher" "$drive/jdks/jdk21/bin/java.exe"; cp "$launcher" "$drive/jdks/jdk21/bin/javac.exe"
printf 'JAVA_VERSION="21.0.2"\nIMPLEMENTOR="Oracle Corporation"\n' > "$drive/jdks/jdk21/release"

fail() { echo "FAIL: $*"; exit 1; }
# run NAME ARGS...: one run of the program, its streams in out.NAME. A run
# that ends with a status other than 0 says so, with the command, the status
# and the output, and the function fails.
run() {
  local name=$1 status=0; shift
  "$wine" "$tarnix" "$@" </dev/null >"$WINEPREFIX/out.$name" 2>&1 || status=$?
  [ $status = 0 ] && return 0
  echo "tarnix.exe $* (run $name) ended with status $status; its output:"
  cat "$WINEPREFIX/out.$name"
  echo "--- end of the output of run $name"
  return 1
}

# A link to a file in another folder: the file is written, the link stays.
mkdir -p "$config_dir" "$drive/sync"
printf '{"current":null,"versions":{}}' > "$drive/sync/settings.json"
ln -s "$(realpath --relative-to="$config_dir" "$drive/sync/settings.json")" "$config"
[ -f "$config" ] || fail "the link does not lead to the settings file"
run link add linked 'C:\jdks\jdk21' || fail "add through the link failed"
[ -L "$config" ] || fail "config.json is no longer a link"
grep -qF '"linked"' "$drive/sync/settings.json" || fail "the linked file lacks the new alias"
[ "$(ls "$config_dir")" = config.json ] || fail "left in the config folder: $(ls "$config_dir")"
[ "$(ls "$drive/sync")" = settings.json ] || fail "left beside the settings file: $(ls "$drive/sync")"
rm "$config"

# A link to a file not there yet: the file is created where it leads, and
# the link stays.
rm "$drive/sync/settings.json"
ln -s "$(realpath --relative-to="$config_dir" "$drive/sync")/settings.json" "$config"
run dangling add linked 'C:\jdks\jdk21' || fail "add through a link to no file failed"
[ -L "$config" ] || fail "a link to no file was replaced by a file"
grep -qF '"linked"' "$drive/sync/settings.json" || fail "the file the link leads to lacks the new alias"
[ "$(ls "$config_dir")" = config.json ] || fail "left in the config folder: $(ls "$config_dir")"
[ "$(ls "$drive/sync")" = settings.json ] || fail "left beside the settings file: $(ls "$drive/sync")"
rm "$config"

# Rounds of four adds and one switch at a time: every one succeeds.
run first add a 'C:\jdks\jdk21' || fail "the first add failed"
for round in $(seq 1 10); do
  pids=()
  for i in 1 2 3 4; do
    run "add$round-$i" add "r$round-$i" 'C:\jdks\jdk21' & pids+=($!)
  done
  run "use$round" use a & pids+=($!)
  failed=0
  for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
  [ $failed = 0 ] || fail "a program of round $round failed (above)"
  rm -f "$WINEPREFIX"/out.*
done
run list list || fail "list failed after the parallel saves"
grep -qF '"a"' "$config" || fail "config.json lost the alias that every round switched to"
[ "$(ls "$config_dir")" = config.json ] || fail "left in the config folder: $(ls "$config_dir")"
echo "saves under Wine: ok"
