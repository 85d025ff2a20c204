#!/usr/bin/env bash
# Makes docs/window.png: the window as created, in a real X server (Xvfb). With a DPI, the
# window as a desktop asking for it (Xft.dpi) shows it, in docs/window-<DPI>dpi.png.
# Usage: tools/screenshot.sh [BUILD_DIR] [DPI]   (default: build 96)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
dpi=${2:-96}
out=docs/window.png
[ "$dpi" = 96 ] || out=docs/window-${dpi}dpi.png
# The resource is the server's: set only on a server of our own.
if [ -z "${DISPLAY:-}" ] || { [ "$dpi" != 96 ] && [ -z "${RUKT_OWN_SERVER:-}" ]; }; then
  RUKT_OWN_SERVER=1 exec xvfb-run -a -s "-screen 0 1024x768x24 -noreset" "$0" "$@"
fi
[ "$dpi" = 96 ] || xrdb -nocpp -merge <<<"Xft.dpi: $dpi"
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
import -window "$window" "$out"
echo "wrote $out"
