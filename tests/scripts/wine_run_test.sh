#!/usr/bin/env bash
# scripts/wine_run.sh, the runner of every Windows test program, in a Wine
# prefix of its own: a run ends with the program even when the program leaves
# a process running that holds its output, and the program's streams, status
# and input pass through.
# Usage: wine_run_test.sh FAKE_LAUNCHER_EXE RUNNER WINE64
set -euo pipefail
launcher=$(realpath "$1") runner=$2 wine=$3
. "$(dirname "$0")/../../scripts/wine_prefix.sh"
work=$(mktemp -d)
watch=""
cleanup() {
  [ -z "$watch" ] || kill "$watch" 2>/dev/null || true
  wine_prefix_stop  # ends the holder below too
  rm -rf "$work"
}
trap cleanup EXIT
wine_prefix_start "$wine"
cd "$work"
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
fail() { echo "FAIL: $*"; exit 1; }

# Streams, status and standard input.
status=0
"$runner" "$wine" cmd /c "echo to-out& echo to-err>&2& exit /b 7" </dev/null >out 2>err || status=$?
[ $status = 7 ] || fail "status $status, expected 7"
[ "$(tr -d '\r' <out)" = to-out ] || fail "standard output: [$(cat out)]"
[ "$(tr -d '\r' <err)" = to-err ] || fail "standard error: [$(cat err)]"
printf '12345' | "$runner" "$wine" "$launcher" --stdin >out 2>err || fail "--stdin ended with status $?: $(cat out err)"
[ "$(cat out)" = 5 ] || fail "standard input did not reach the program: [$(cat out)]"

# The program (cmd) starts a process that shares its output and never ends,
# and ends itself. The reader of the run's output pipe sees its end once the
# program has ended; without the runner it would wait for the holder.
# The holder moves its process id into holder.pid once it runs: a watch set
# up before the run tells when that happens.
coproc WATCH { exec inotifywait -t 120 -e moved_to --include 'holder\.pid$' --format %f "$work" 2>&1; }
watch=$WATCH_PID
exec {events}<&"${WATCH[0]}"  # kept when the finished watch takes its own names away
read -r _ <&"$events"  # Setting up watches.
read -r established <&"$events"
[ "$established" = "Watches established." ] || fail "inotifywait: $established"
"$runner" "$wine" cmd /c start /b "$(windows_path "$launcher")" --hang "$(windows_path "$work/holder.pid")" \
  </dev/null 2>&1 | cat >pipe.out &
reader=$!
# A guard against a test that would hang, not a measure.
timeout 120 tail -s 0.1 --pid="$reader" -f /dev/null || true
if kill -0 "$reader" 2>/dev/null; then
  fail "the run's output pipe is still open: a process that the program left running holds it"
fi
wait "$reader" || fail "the run ended with status $? (output: $(cat pipe.out))"
# The holder did start (and runs until the prefix ends): the run ended before it.
moved=""
read -r moved <&"$events" || true
[ "$moved" = holder.pid ] && [ -s holder.pid ] || fail "the holder never started; the run's output: $(cat pipe.out)"
echo "wine_run.sh: ok"
