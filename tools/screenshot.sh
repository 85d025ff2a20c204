#!/usr/bin/env bash
# Makes docs/window.png: the window as created, in a real X server (Xvfb).
# Usage: tools/screenshot.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi
work=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$work/start" "$work/Pictures/2026" "$work/Pictures/Travel" docs
cp "$build/bin/ruk.exe" "$work/start/"
export RUKT_EVENT_LOG=$work/events.log
bin=$(realpath "$build/bin")
(cd "$work/start" && exec "$bin/rukt" "$work/Pictures") &
pid=$!
for _ in $(seq 400); do grep -q '^drawn' "$RUKT_EVENT_LOG" 2>/dev/null && break; sleep 0.05; done
window=$(xdotool search --name '^RUK Tolvane Ver\. 1\.03J$' | head -1)
import -window "$window" docs/window.png
echo "wrote docs/window.png"
