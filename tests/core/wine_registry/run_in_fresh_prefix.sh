#!/usr/bin/env bash
# Runs a Windows test program under Wine in a prefix of its own, made for the
# run and removed after it, so that the registry values it writes reach no
# other test. Usage: run_in_fresh_prefix.sh WINE PROGRAM [ARGS...]
set -u
wine="$1"
shift
. "$(dirname "$0")/../../../scripts/wine_prefix.sh"
trap wine_prefix_stop EXIT INT TERM
wine_prefix_start "$wine" || exit 1
export TARNIX_THROWAWAY_REGISTRY=1
status=0
wine_run "$@" || status=$?
if [ $status != 0 ]; then
  echo "run_in_fresh_prefix.sh: $(basename "$1") ended with status $status (its output above)" >&2
fi
exit $status
