#!/usr/bin/env bash
# Makes docs/run-progress.png and docs/run-failed.png: the progress window of a slow run and
# the box of a run that wrote nothing, in a real X server (Xvfb), with stand-in generators.
# Usage: tools/screenshot_run.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi
work=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/start" "$work/Pictures/2026" "$work/stubs" docs
# The folder the question opens is nobody's business here.
printf '#!/bin/sh\n' >"$work/stubs/xdg-open"
chmod +x "$work/stubs/xdg-open"
export PATH="$work/stubs:$PATH"
export RUKT_EVENT_LOG=$work/events.log
: >"$RUKT_EVENT_LOG"
wait_log() {
  for _ in $(seq 400); do grep -qE "$1" "$RUKT_EVENT_LOG" && return; sleep 0.05; done
  echo "no event matching $1" >&2
  cat "$RUKT_EVENT_LOG" >&2
  exit 1
}
newest() { xdotool search --onlyvisible --name "$1" | tail -1; }
# The newest window of ours other than the main one.
top() { xdotool search --onlyvisible --class rukt | grep -vx "$main" | tail -1; }
key() { xdotool mousemove --window "$(top)" 5 5; xdotool key "$1"; }
generator() {
  printf '#!/bin/bash\nsay() { printf "%%s\\n" "$*" >&"$RUKT_CHANNEL"; }\n%s\n' "$1" >"$work/start/ruk.exe"
  chmod +x "$work/start/ruk.exe"
}
generator 'exit 0'
bin=$(realpath "$build/bin")
(cd "$work/start" && exec "$bin/rukt" "$work/Pictures/2026") &
pid=$!
wait_log '^drawn'
main=$(newest '^RUK Tolvane Ver\. 1\.03J$')
: >"$RUKT_EVENT_LOG"

# Progress: a run of 120 images, caught at 45.
generator 'trap "say end 5; exit 5" TERM; say "progress 0 120"; sleep 0.6; say "progress 45 120"; for i in $(seq 300); do sleep 0.1; done; say "end 0"'
xdotool mousemove --window "$main" 336 260 click 1
wait_log '^shown RUK Tolvane$'
key Return
wait_log '^shown 確認'
key y
wait_log '^progress 45 / 120'
sleep 0.3
import -window "$(top)" docs/run-progress.png
xdotool mousemove --window "$(top)" 170 87 click 1
wait_log '^progress closed'

# Failure: "abc" in the size box.
generator 'say "progress 0 0"; say "message /P の値「abc」は数ではありません。"; say "end 2"; exit 2'
: >"$RUKT_EVENT_LOG"
xdotool mousemove --window "$main" 336 260 click 1
wait_log '^shown RUK Tolvane$'
key Return
wait_log '^shown 確認'
key n
wait_log '^dialog RUK Tolvane ページ'
wait_log '^shown RUK Tolvane$'
sleep 0.3
import -window "$(top)" docs/run-failed.png
echo "wrote docs/run-progress.png docs/run-failed.png"
