#!/usr/bin/env bash
# The remove prompt in a real terminal: the prompt shows before the program
# waits, the typed answer is read, and the alias is removed.
# Usage: tmux_prompt.sh <tarnix program>
set -euo pipefail
tarnix=$1
command -v tmux >/dev/null || { echo "tmux not installed"; exit 1; }
work=$(mktemp -d)
sock="tarnix-prompt-$$"
cleanup() { tmux -L "$sock" kill-server 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT

mkdir -p "$work/cfg/tarnix"
cat > "$work/cfg/tarnix/config.json" <<JSON
{"current": null, "versions": {"java21": {"path": "$work/jdk", "detected_version": null, "vendor": null},
 "keep": {"path": "$work/jdk", "detected_version": null, "vendor": null}}}
JSON

tmux -L "$sock" -f /dev/null new-session -d -s t -x 120 -y 20 \
  "export XDG_CONFIG_HOME=$work/cfg; $tarnix remove java21; echo \"exit=\$?\"; $tarnix remove keep; echo \"exit=\$?\"; exec sleep infinity"
# A control-mode client of the session: it prints a line (%output ...) each
# time the pane's program writes, so the screen is looked at again only then.
coproc watch { exec tmux -L "$sock" -C attach -t t 2>/dev/null; }

wait_for() {  # wait_for TEXT: until the pane shows it (gives up after 120 s)
  local end=$((SECONDS + 120)) left line
  until tmux -L "$sock" capture-pane -p -t t | grep -qF -- "$1"; do
    left=$((end - SECONDS))
    if [ "$left" -le 0 ] || ! read -r -t "$left" -u "${watch[0]}" line; then
      echo "the terminal never showed: $1"; tmux -L "$sock" capture-pane -p -t t; return 1
    fi
  done
}

wait_for "Remove alias 'java21'? [y/N]"
tmux -L "$sock" send-keys -t t " Y " Enter
wait_for "exit=0"
wait_for "Remove alias 'keep'? [y/N]"
tmux -L "$sock" send-keys -t t "yes" Enter
wait_for "Cancelled."
pane=$(tmux -L "$sock" capture-pane -p -t t)
echo "$pane"
grep -qF "Remove alias 'java21'? [y/N]  Y" <<<"$pane"
grep -qF "✔ Removed alias 'java21'." <<<"$pane"
grep -qF "Remove alias 'keep'? [y/N] yes" <<<"$pane"
config=$(cat "$work/cfg/tarnix/config.json")
if grep -q '"java21"' <<<"$config"; then echo "java21 still configured"; exit 1; fi
grep -q '"keep"' <<<"$config" || { echo "keep was removed"; exit 1; }
echo "prompt answered in a terminal: ok"
