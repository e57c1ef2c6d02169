# Sourced by scripts/run.sh and scripts/desk.sh: each step of a start says
# what it does in one line on standard error (standard output stays the
# program's), and a failed step shows its output and ends the start.
#
#   steps_name=scripts/NAME.sh; . scripts/steps.sh
#   say TEXT
#   step WHAT COMMAND...        # quiet unless it fails
#   build_target BUILD TARGET   # the build's progress, only when it builds

say() { echo "$steps_name: $*" >&2; }

step() {
  local what=$1 log
  shift
  say "$what"
  if ! log=$("$@" 2>&1); then
    printf '%s\n' "$log" >&2
    say "$what: failed"
    exit 1
  fi
}

# Brings TARGET of the build folder BUILD up to date; says so and shows the
# build's own progress only when there is something to build.
build_target() {
  local build=$1 target=$2 shown=0 line status
  set +e
  cmake --build "$build" --target "$target" 2>&1 | {
    while IFS= read -r line; do
      case $line in
        "ninja: no work to do." | *"Re-checking globbed directories..."*) continue ;;
      esac
      [ $shown = 1 ] || { say "building $target (${build#"$root"/})"; shown=1; }
      printf '%s\n' "$line" >&2
    done
  }
  status=${PIPESTATUS[0]}
  set -e
  if [ "$status" != 0 ]; then
    say "building $target: failed"
    exit 1
  fi
}
