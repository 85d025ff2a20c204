#!/usr/bin/env bash
# Renders the desktop icons from packaging/icons/rukt.svg with rsvg-convert (librsvg2-bin).
# The 16 and 32 pixel icons are touched up by hand after rendering, so they are rendered
# only when named: tools/render_icons.sh 16 32 starts them over.
set -euo pipefail
cd "$(dirname "$0")/../packaging/icons"
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(48 64 128 256)
for size in "${sizes[@]}"; do
  rsvg-convert -w "$size" -h "$size" rukt.svg -o "rukt-$size.png"
done
