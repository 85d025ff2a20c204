#!/usr/bin/env bash
# Makes docs/pages-index-1200.png, docs/pages-index-390.png and docs/pages-tour.png: the
# pages ruk.exe writes for a folder of generated photographs, a subfolder and text files,
# as headless Chromium shows them.
# Usage: tools/screenshot_pages.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
browser=$(command -v chromium || command -v chromium-browser)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
shoot() {
  local out=$1 size=$2 page=$3
  timeout 60 "$browser" --headless --no-sandbox --disable-gpu --hide-scrollbars --no-first-run \
    --user-data-dir="$work/profile" --virtual-time-budget=3000 --window-size="$size" \
    --screenshot="$out" "file://$page" 2>/dev/null
  echo "wrote $out"
}
folder="$work/旅行 2025"
mkdir -p "$folder"
"$build/bin/ruk_bench_photos" photos "$folder" 9 1500 1000 jpg >/dev/null
for i in 0 1 2 3 4 5 6 7 8; do
  mv "$folder/photo00$i.jpg" "$folder/IMG_$((4201 + i * 7)).jpg"
done
mkdir "$folder/未整理"
printf '旅の記録\n' >"$folder/旅程.txt"
printf 'camera settings\n' >"$folder/readme.txt"
touch -d '2025-05-03 12:00' "$folder"/*
mkdir -p docs
(cd "$folder" && "$OLDPWD/$build/bin/ruk.exe" Index ALL /P120 /R /Q /S4 /A1 /I >/dev/null)
# Lazy images would wait for a scroll; the screenshot shows them all.
sed -i 's/ loading="lazy"//' "$folder/Index.HTM"
shoot docs/pages-index-1200.png 1200,820 "$folder/Index.HTM"
shoot docs/pages-index-390.png 390,844 "$folder/Index.HTM"
(cd "$folder" && "$OLDPWD/$build/bin/ruk.exe" /t /A1 /I >/dev/null)
shoot docs/pages-tour.png 1200,820 "$folder/TOUR002.HTM"
