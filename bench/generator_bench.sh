#!/bin/bash
# Times ruk.exe making thumbnails for 200 photo-like 3000x2000 JPEGs against vipsthumbnail
# and the decode-only limit (djpeg -scale 1/8), all on every core; then pages for 100,000
# small files, and a second run with nothing changed.
#
#   bench/generator_bench.sh [BUILD_DIR]      (default: build; use a Release build)
#   WORK=/tmp/ruk-bench REPEAT=3 bench/generator_bench.sh build-release
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
work=${WORK:-/tmp/ruk-bench}
repeat=${REPEAT:-3}
cores=$(nproc)
for tool in vipsthumbnail djpeg; do
  command -v $tool >/dev/null || { echo "$tool is missing" >&2; exit 1; }
done
source "$here/generator_lib.sh"
find_generator_tools

photos=$work/photos
if [ "$(ls "$photos"/photo*.jpg 2>/dev/null | wc -l)" != 200 ]; then
  rm -rf "$photos" && mkdir -p "$photos"
  "$maker" photos "$photos" 200 3000 2000
fi
cat "$photos"/*.jpg >/dev/null  # every tool reads from the page cache


vips_out=$work/vips_out
run_vips() {
  local per=$(( (200 + cores - 1) / cores ))
  printf '%s\0' "$photos"/photo*.jpg |
    xargs -0 -n "$per" -P "$cores" vipsthumbnail --size x100 -o "$vips_out/%s.jpg"
}
run_djpeg() {
  printf '%s\0' "$photos"/photo*.jpg | xargs -0 -n 1 -P "$cores" djpeg -scale 1/8 -outfile /dev/null
}
run_ruk() { (cd "$photos" && "$ruk" Index /P100 /S4); }

setup='rm -rf "$photos/ruk_thumbs" "$photos/Index.HTM"'
t_ruk=$(best run_ruk)
setup='true'
run_ruk
t_ruk_again=$(best run_ruk)
setup='rm -rf "$vips_out"; mkdir -p "$vips_out"'
t_vips=$(best run_vips)
setup='true'
t_djpeg=$(best run_djpeg)

files=$work/files
if [ "$(ls "$files" 2>/dev/null | wc -l)" -lt 100000 ]; then
  rm -rf "$files" && mkdir -p "$files"
  "$maker" files "$files" 100000
fi
run_ruk_files() { (cd "$files" && "$ruk" Index /R /L); }
setup='true'
t_files=$(best run_ruk_files)
t_files_split=$(best bash -c "cd '$files' && '$ruk' Index /D50 /R /L")

ratio() { printf '%.2f' "$(echo "$1 / $2" | bc -l)"; }
echo "200 JPEGs of 3000x2000 on $cores cores, best of $repeat:"
echo "  ruk.exe Index /P100 /S4           $t_ruk s"
echo "  vipsthumbnail, parallel batches   $t_vips s"
echo "  djpeg -scale 1/8 (decode limit)   $t_djpeg s"
echo "  ruk.exe / djpeg limit             $(ratio "$t_ruk" "$t_djpeg")   (goal <= 1.25)"
echo "  ruk.exe / vipsthumbnail           $(ratio "$t_ruk" "$t_vips")   (goal <= 0.65)"
echo "  second run, nothing changed       $t_ruk_again s = $(printf '%.1f' "$(echo "100 * $t_ruk_again / $t_ruk" | bc -l)")% of the first   (goal < 5%)"
echo "100,000 small files, no thumbnails:"
echo "  ruk.exe Index /R /L               $t_files s   (goal < 2 s)"
echo "  ruk.exe Index /D50 /R /L          $t_files_split s   ($(ls "$files" | grep -c '^Inde[0-9]*\.HTM$') pages)"
