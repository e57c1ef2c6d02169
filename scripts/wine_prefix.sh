# Sourced by every script that runs Windows programs under Wine:
#
#   . scripts/wine_prefix.sh
#   wine_prefix_start [WINE64]   # default /usr/lib/wine/wine64
#   ... "$WINE64" program.exe ...
#   wine_prefix_stop             # from the caller's exit trap
#
# wine_prefix_start makes a throwaway prefix (WINEPREFIX, exported with
# WINEDEBUG=-all) and starts its server and services with no pipes attached:
# a service that inherits a test's output pipe holds it open. The start-up
# programs' own exit status is not what counts (wineboot reports services
# that no test uses); a prefix without its Windows folder fails the start.
# Sets WINE64 and WINESERVER.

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
