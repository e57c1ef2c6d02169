#!/usr/bin/env bash
# Whole-process cost of `tarnix list` with 100 configured JDKs and of
# `tarnix current`, against `tarnix --version` (the cost of starting the
# program at all). Not part of the test suite.
#
# Usage: bench_cli.sh [path/to/tarnix]   (default: build/linux-release/cli/tarnix)
# Needs hyperfine and GNU time.
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
tarnix=${1:-$root/build/linux-release/cli/tarnix}
[ -x "$tarnix" ] || { echo "no program at $tarnix (cmake --preset linux-release && cmake --build build/linux-release --target tarnix)"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/cfg XDG_STATE_HOME=$work/state TARNIX_REGISTRY_FILE=$work/registry.json
mkdir -p "$work/cfg/tarnix" "$work/empty-path"

# 100 JDK folders, all configured, one of them current.
{
  echo '{ "current": "java050", "versions": {'
  for i in $(seq -w 1 100); do
    d=$work/jdks/jdk-$i
    mkdir -p "$d/bin"; : > "$d/bin/java.exe"; : > "$d/bin/javac.exe"
    printf 'JAVA_VERSION="21.0.%d"\nIMPLEMENTOR="Vendor %s"\n' "$((10#$i))" "$i" > "$d/release"
    sep=,; [ "$i" = 100 ] && sep=
    printf '  "java%s": { "path": "%s", "detected_version": "21.0.%d", "vendor": "Vendor %s" }%s\n' "$i" "$d" "$((10#$i))" "$i" "$sep"
  done
  echo '} }'
} > "$work/cfg/tarnix/config.json"
"$tarnix" list | tail -1

# `current` looks `java` up on the search path and runs the one it finds; with
# a search path that holds none, what remains is the program's own work.
echo
hyperfine -N --warmup 20 --runs 200 --export-markdown "$work/times.md" \
  -n "tarnix --version" "$tarnix --version" \
  -n "list (100 JDKs)" "$tarnix list" \
  -n "current (no java on PATH)" "env PATH=$work/empty-path $tarnix current" \
  -n "current (java on PATH)" "$tarnix current"
cat "$work/times.md"

echo
echo "Peak memory (GNU time, maximum resident set size):"
for c in "--version" "list" "current"; do
  kb=$( { /usr/bin/time -f '%M' env PATH="$work/empty-path" "$tarnix" $c >/dev/null; } 2>&1 | tail -1)
  echo "  tarnix $c: ${kb} KiB"
done
