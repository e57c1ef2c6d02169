#!/usr/bin/env bash
# One user's whole story with the Windows program under Wine, in a prefix of
# its own: scan --auto-add, list, use, current, doctor, export-shell, remove,
# with the registry and config.json checked after each step.
# Usage: wine_user_story.sh <tarnix.exe> <fake launcher .exe> [wine64]
set -euo pipefail
tarnix=$(realpath "$1") launcher=$(realpath "$2") wine=${3:-/usr/lib/wine/wine64}
. "$(dirname "$0")/../../scripts/wine_prefix.sh"
trap wine_prefix_stop EXIT
wine_prefix_start "$wine"
cd "$WINEPREFIX"   # a folder without a reg.exe of its own

drive=$WINEPREFIX/drive_c
config=$(ls -d "$drive"/users/*/AppData/Roaming)/tarnix/config.json
make_jdk() {  # make_jdk FOLDER VERSION VENDOR
  mkdir -p "$1/bin"
  cp "$launcher" "$1/bin/java.exe"; cp "$launcher" "$1/bin/javac.exe"
  printf 'JAVA_VERSION="%s"\nIMPLEMENTOR="%s"\n' "$2" "$3" > "$1/release"
}
make_jdk "$drive/Program Files/Java/jdk-21" 21.0.2 "Oracle Corporation"
make_jdk "$drive/Program Files/Eclipse Adoptium/jdk-17.0.9" 17.0.9 "Eclipse Adoptium"

step="" status=""
# A failed check names the last program run, its status and its output.
fail() {
  echo "FAIL [$step, status $status]: $*"
  echo "--- output"; cat "$WINEPREFIX/out" || true
  echo "--- config"; cat "$config" 2>/dev/null || true
  exit 1
}
run() {  # run ARGS... (stdin from $input, default empty)
  step="tarnix.exe $*"
  set +e
  "$wine" "$tarnix" "$@" <"${input:-/dev/null}" >"$WINEPREFIX/out" 2>"$WINEPREFIX/err"
  status=$?
  set -e
  cat "$WINEPREFIX/err" >>"$WINEPREFIX/out"
}
has() { grep -qF -- "$1" "$WINEPREFIX/out" || fail "output lacks: $1"; }
config_has() { grep -qF -- "$1" "$config" || fail "config.json lacks: $1"; }
config_lacks() { ! grep -qF -- "$1" "$config" || fail "config.json still has: $1"; }
reg_value() {  # reg_value KEY NAME: sets `value`
  step="reg query $1 /v $2" status=0
  "$wine" reg query "$1" /v "$2" </dev/null >"$WINEPREFIX/out" 2>&1 || status=$?
  [ $status = 0 ] || fail "the query failed"
  value=$(tr -d '\r' <"$WINEPREFIX/out" | sed -n "s/^ *$2 *REG_[A-Z_]* *//p")
}
user_env='HKCU\Environment'
machine_env='HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\Environment'

run scan --auto-add
[ $status = 0 ] || fail "the program failed"
has "Found 2 JDK(s):"; has "Added 2 new JDK(s) to config."
config_has '"java21"'; config_has '"java17"'; config_has '"current": null'

run list
[ $status = 0 ] || fail "the program failed"
has "Total: 2 version(s) configured."; has "java17"; has "Oracle Corporation"

run use java21
[ $status = 0 ] || fail "the program failed"
has "Done"; has "Active version : java21"
has "System environment (HKLM) updated"   # Wine runs as an Administrator
config_has '"current": "java21"'
reg_value "$user_env" JAVA_HOME
[ "$value" = 'C:\Program Files\Java\jdk-21' ] || fail "HKCU JAVA_HOME: $value"
reg_value "$user_env" Path
printf '%s\n' "$value" | grep -qiF 'C:\Program Files\Java\jdk-21\bin' || fail "HKCU Path lacks the bin folder"
reg_value "$machine_env" JAVA_HOME
[ "$value" = 'C:\Program Files\Java\jdk-21' ] || fail "HKLM JAVA_HOME: $value"

run current
[ $status = 0 ] || fail "the program failed"
has "Config alias   : java21"; has 'JAVA_HOME      : C:\Program Files\Java\jdk-21'

run doctor
[ $status = 0 ] || fail "the program failed"
has "Diagnostics Report"; has "Summary: "

run export-shell java21 --shell cmd
[ $status = 0 ] || fail "the program failed"
has 'SET "JAVA_HOME=C:\Program Files\Java\jdk-21"'; has 'SET "PATH=C:\Program Files\Java\jdk-21\bin;%PATH%"'
# The snippet run by CMD in a session whose PATH has an entry with '&': the
# entry stays whole and nothing of it runs as a command.
step="cmd /c snippet.bat (the CMD snippet)"
{
  printf '@echo off\r\nset "PATH=C:\\R&D\\bin;C:\\windows\\system32"\r\nset "JAVA_HOME=C:\\old"\r\n'
  sed 's/\r*$/\r/' "$WINEPREFIX/out"
  printf 'echo "PATH=[%%PATH%%]"\r\necho "JAVA_HOME=[%%JAVA_HOME%%]"\r\n'
} >"$WINEPREFIX/snippet.bat"
status=0
"$wine" cmd /c snippet.bat </dev/null >"$WINEPREFIX/out" 2>&1 || status=$?
[ $status = 0 ] || fail "cmd failed"
has '"PATH=[C:\Program Files\Java\jdk-21\bin;C:\R&D\bin;C:\windows\system32]"'
has '"JAVA_HOME=[C:\Program Files\Java\jdk-21]"'
! grep -qi "recognize" "$WINEPREFIX/out" || fail "part of PATH ran as a command"

input=$WINEPREFIX/answer; printf 'n\n' >"$input"
run remove java21
has "Cancelled."; config_has '"java21"'
printf 'y\n' >"$input"
run remove java21
[ $status = 0 ] || fail "the program failed"
has "Removed alias 'java21'."
config_lacks '"java21"'; config_has '"java17"'; config_has '"current": null'
echo "user story under Wine: ok"
