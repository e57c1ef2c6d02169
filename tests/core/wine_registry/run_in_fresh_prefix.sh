#!/bin/sh
# Runs a Windows test program under Wine in a prefix of its own, made for the
# run and removed after it, so that the registry values it writes reach no
# other test. Usage: run_in_fresh_prefix.sh WINE PROGRAM [ARGS...]
set -u
wine="$1"
shift
server="$(dirname "$wine")/wineserver"
prefix="$(mktemp -d "${TMPDIR:-/tmp}/tarnix-wine-XXXXXX")" || exit 1
export WINEPREFIX="$prefix" WINEDEBUG=-all TARNIX_THROWAWAY_REGISTRY=1
cleanup() {
  "$server" -k >/dev/null 2>&1
  rm -rf "$prefix"
}
trap cleanup EXIT INT TERM
# Start the prefix, its server and services with no pipes attached: a service
# that inherits a pipe holds it open.
"$wine" wineboot -i </dev/null >/dev/null 2>&1
"$server" -p60 </dev/null >/dev/null 2>&1
"$wine" cmd /c exit </dev/null >/dev/null 2>&1
"$wine" "$@"
