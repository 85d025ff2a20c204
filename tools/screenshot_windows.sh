#!/usr/bin/env bash
# Makes docs/window-windows.png: the Windows window as created, under Wine in Xvfb, from a
# Windows build with its Wine prefix (tools/windows.sh).
# Usage: tools/screenshot_windows.sh [BUILD_DIR]   (default: build-windows)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build-windows}")
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi
export WINEPREFIX=$build/wine WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml= LANG=ja_JP.UTF-8 \
  LC_ALL=ja_JP.UTF-8
work=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
# Wine's services start again on this display.
wineserver -k 2>/dev/null || true
mkdir -p "$work/start" "$work/Pictures/2026" "$work/Pictures/Travel" docs
: >"$work/start/ruk.exe"  # the start-up probe only looks for it
export RUKT_EVENT_LOG=$work/events.log
(cd "$work/start" && exec wine "$build/bin/rukt.exe" "Z:${work//\//\\}\\Pictures") &
pid=$!
for _ in $(seq 600); do grep -q '^drawn' "$RUKT_EVENT_LOG" 2>/dev/null && break; sleep 0.05; done
window=$(xdotool search --name '^RUK Tolvane Ver\. 1\.03J$' | head -1)
import -window "$window" docs/window-windows.png
echo "wrote docs/window-windows.png"
