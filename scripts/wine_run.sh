#!/bin/sh
# Runs one Windows program under Wine so that nothing but the program itself
# decides when the run ends:
#
#   wine_run.sh WINE64 PROGRAM [ARGS...]
#
# The program's standard output and error go to files, not to whatever this
# script was given: a process that Wine starts during the run (a headless
# console host, a service, the wineserver) inherits the program's handles and
# can outlive it, and if those were the caller's pipe the caller (ctest, a
# `$(...)`) would wait for that process instead of the program. Once the
# program has ended, its output is copied to this script's streams (standard
# output to standard output, standard error to standard error) and its exit
# status is this script's. Standard input is passed on as given.
#
# The Windows build's tests use it as CMake's CMAKE_CROSSCOMPILING_EMULATOR
# (cmake/mingw-w64.cmake); scripts run their Windows programs through it with
# wine_run from scripts/wine_prefix.sh.
set -u
if [ $# -lt 2 ]; then
  echo "usage: wine_run.sh WINE64 PROGRAM [ARGS...]" >&2
  exit 125
fi
out=$(mktemp "${TMPDIR:-/tmp}/tarnix-wine-run.XXXXXX") || exit 125
err=$(mktemp "${TMPDIR:-/tmp}/tarnix-wine-run.XXXXXX") || { rm -f "$out"; exit 125; }
# In the background, so that a signal to this script (ctest's at a time
# limit, a Ctrl-C) can be passed on to the program; standard input kept.
exec 3<&0
WINEDEBUG=${WINEDEBUG--all} "$@" <&3 3<&- >"$out" 2>"$err" &
pid=$!
exec 3<&-
trap 'kill -TERM "$pid" 2>/dev/null' TERM INT HUP
wait "$pid"
status=$?
# A wait cut short by a signal returns before the program has ended.
while kill -0 "$pid" 2>/dev/null; do
  wait "$pid"
  status=$?
done
cat "$out"
cat "$err" >&2
rm -f "$out" "$err"
exit $status
