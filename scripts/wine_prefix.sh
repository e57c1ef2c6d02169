# Sourced by every script that runs Windows programs under Wine:
#
#   . scripts/wine_prefix.sh
#   wine_prefix_start [WINE64]   # default /usr/lib/wine/wine64
#   ... "$WINE64" program.exe ... >FILE 2>&1
#   ... wine_run program.exe ...  # output to a pipe: this script's, a $(...)
#   wine_prefix_stop             # from the caller's exit trap
#
# wine_prefix_start makes a throwaway prefix (WINEPREFIX, exported with
# WINEDEBUG=-all) and starts its server and services with no pipes attached:
# a service that inherits a test's output pipe holds it open. The start-up
# programs' own exit status is not what counts (wineboot reports services
# that no test uses); a prefix without its Windows folder fails the start.
# Sets WINE64 and WINESERVER.
#
# A Windows program whose output goes to a pipe runs through wine_run
# (scripts/wine_run.sh): a process that Wine starts during the run inherits
# the program's handles and can outlive it, and the reader of a pipe waits for
# every holder. wine_run gives the program files and copies them once the
# program has ended. A run into files of the script's own may call "$WINE64".
# Bash only.

wine_prefix_runner=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/wine_run.sh

# wine_run PROGRAM [ARGS...]: the program's output on this one's streams once
# it has ended, its status returned.
wine_run() {
  "$wine_prefix_runner" "$WINE64" "$@"
}

wine_prefix_start() {
  WINE64=${1:-/usr/lib/wine/wine64}
  WINESERVER=$(dirname "$WINE64")/wineserver
  WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/tarnix-wine.XXXXXX")
  export WINEPREFIX WINEDEBUG=-all
  "$WINE64" wineboot -i </dev/null >/dev/null 2>&1 || true
  "$WINESERVER" -p60 </dev/null >/dev/null 2>&1 || true
  "$WINE64" cmd /c exit </dev/null >/dev/null 2>&1 || true
  if [ ! -d "$WINEPREFIX/drive_c/windows/system32" ]; then
    echo "wine_prefix_start: the prefix $WINEPREFIX was not made" >&2
    return 1
  fi
}

wine_prefix_stop() {
  [ -n "${WINEPREFIX:-}" ] || return 0
  "$WINESERVER" -k >/dev/null 2>&1 || true
  rm -rf "$WINEPREFIX"
}
