#!/usr/bin/env bash
# Whole-process cost of `tarnix scan` over 2,000 JDK folders (each with a
# release file, so no child process runs) spread over the vendor folders,
# against `tarnix --version`, and the system calls it makes per folder.
# Not part of the test suite.
#
# Usage: bench_scan.sh [path/to/tarnix] [folders]   (default: build/linux-release/cli/tarnix, 2000)
# Needs hyperfine and strace.
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
tarnix=$(realpath "${1:-$root/build/linux-release/cli/tarnix}")
count=${2:-2000}
[ -x "$tarnix" ] || { echo "no program at $tarnix (cmake --preset linux-release && cmake --build build/linux-release --target tarnix)"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/cfg XDG_STATE_HOME=$work/state TARNIX_REGISTRY_FILE=$work/registry.json
unset JAVA_HOME
mkdir -p "$work/cfg"

# The stand-in's vendor folders lie below the working folder.
vendors=(Microsoft Java "Eclipse Adoptium" "Eclipse Foundation" Zulu "Amazon Corretto" BellSoft RedHat Semeru IBM
         GraalVM SapMachine)
cd "$work"
for i in $(seq 1 "$count"); do
  d="C:/Program Files/${vendors[$((i % ${#vendors[@]}))]}/jdk-$((8 + i % 17)).$i"
  mkdir -p "$d/bin"; : > "$d/bin/java.exe"; : > "$d/bin/javac.exe"
  printf 'IMPLEMENTOR="Bench"\nJAVA_VERSION="%d.0.1"\n' "$((8 + i % 17))" > "$d/release"
done
"$tarnix" scan | grep -c '\[new\]'

echo
strace -f -c -o "$work/strace.txt" "$tarnix" scan > /dev/null
grep -E 'calls|stat|open|getdents|execve|clone|fork' "$work/strace.txt" || true
echo "per folder: $(awk -v n="$count" '/statx|newfstatat|[^f]stat$/ { s += $4 } END { printf "%.2f", s / n }' "$work/strace.txt") metadata queries"

echo
hyperfine -N --warmup 3 --runs 30 --export-markdown "$work/times.md" \
  -n "tarnix --version" "$tarnix --version" \
  -n "scan ($count JDKs)" "$tarnix scan"
cat "$work/times.md"
