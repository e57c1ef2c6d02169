#!/usr/bin/env bash
# Writes cli/link_order.txt: the console program's functions and data in the
# order that its common commands first use them, read off runs of the release
# build under valgrind. The Linux release link lays the program out in that
# order, so that a command touches few of the program's pages; every page a
# process touches for the first time costs it a fault.
#
#   scripts/link_order.sh [--no-setup]
#
# Run it again after changes that add or rename much of what the commands
# run; names the file lists and the program no longer has are skipped.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
[ "${1:-}" = --no-setup ] || bash scripts/setup.sh >/dev/null

cmake --preset linux-release >/dev/null
cmake --build --preset linux-release --target tarnix >/dev/null
tarnix=$root/build/linux-release/cli/tarnix

work=$(mktemp -d /tmp/tarnix-order.XXXXXX)
trap 'rm -rf "$work"' EXIT
c++ -std=c++20 -O2 -o "$work/first_use" tests/bench/first_use.cpp
nm -n -S --defined-only "$tarnix" > "$work/symbols"

# A private home, registry file and a few JDK folders: nothing here reads or
# writes the user's own files.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_STATE_HOME=$work/home/.local/state
export TARNIX_REGISTRY_FILE=$work/registry.json
unset JAVA_HOME
mkdir -p "$XDG_CONFIG_HOME" "$XDG_STATE_HOME"
make_jdk() {
  mkdir -p "$1/bin"
  : > "$1/bin/java.exe"; : > "$1/bin/javac.exe"
  printf 'JAVA_VERSION="%s"\nIMPLEMENTOR="Eclipse Adoptium"\n' "$2" > "$1/release"
}
make_jdk "$work/jdks/jdk-17" 17.0.9
make_jdk "$work/jdks/jdk-21" 21.0.2
make_jdk "$work/jdks/jdk-11" 11.0.21
make_jdk "$work/scan/C:/Program Files/Eclipse Adoptium/jdk-11.0.21" 11.0.21
mkdir -p "$XDG_CONFIG_HOME/tarnix"
cat > "$XDG_CONFIG_HOME/tarnix/config.json" <<EOF_JSON
{
  "current": "java17",
  "versions": {
    "java17": { "path": "$work/jdks/jdk-17", "detected_version": "17.0.9", "vendor": "Eclipse Adoptium" },
    "java21": { "path": "$work/jdks/jdk-21", "detected_version": "21.0.2", "vendor": "Eclipse Adoptium" }
  }
}
EOF_JSON

# The commands, the most common first: what they share (the start) then
# comes first in the file, and each later command adds what it needs.
run() { valgrind --tool=lackey --trace-mem=yes --log-fd=3 "$tarnix" "$@" 3>&1 >/dev/null 2>&1 </dev/null || true; }
{
  run --version
  run list
  run current
  run use java21
  run use java17
  run add java11 "$work/jdks/jdk-11"
  run remove java11 --force
  (cd "$work/scan" && run scan)
  run doctor
  run --help
} | "$work/first_use" "$work/symbols" > "$root/cli/link_order.txt"
echo "cli/link_order.txt: $(wc -l < "$root/cli/link_order.txt") names"
