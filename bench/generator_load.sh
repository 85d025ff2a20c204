#!/bin/bash
# Load figures for ruk.exe: wall time and peak memory (maximum resident set size) on a folder
# of 100,000 small files and on one of 5,000 photo-like JPEGs, first run and unchanged rerun.
#
#   bench/generator_load.sh [BUILD_DIR]       (default: build; use an optimised build)
#   WORK=/tmp/ruk-load PHOTO_SIZE="1600 1200" bench/generator_load.sh build-genrel
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
work=${WORK:-/tmp/ruk-load}
read -r photo_width photo_height <<<"${PHOTO_SIZE:-1600 1200}"
[ -x /usr/bin/time ] || { echo "/usr/bin/time is missing (package time)" >&2; exit 1; }
source "$here/generator_lib.sh"
find_generator_tools

files=$work/files
if [ "$(find "$files" -maxdepth 1 -type f 2>/dev/null | wc -l)" -lt 100000 ]; then
  rm -rf "$files" && mkdir -p "$files"
  "$maker" files "$files" 100000
fi
photos=$work/photos
if [ "$(find "$photos" -maxdepth 1 -name 'photo*.jpg' 2>/dev/null | wc -l)" != 5000 ]; then
  rm -rf "$photos" && mkdir -p "$photos"
  "$maker" photos "$photos" 5000 "$photo_width" "$photo_height"
fi

# Runs ruk.exe with the given arguments in folder $1; prints seconds, peak MB and exit code.
measure() {
  local folder=$1
  shift
  local report
  report=$(mktemp)
  local code=0
  (cd "$folder" && /usr/bin/time -v -o "$report" "$ruk" "$@" >/dev/null 2>&1) || code=$?
  local wall rss
  wall=$(grep 'Elapsed (wall clock)' "$report" | awk '{print $NF}')
  rss=$(grep 'Maximum resident set size' "$report" | awk '{print $NF}')
  rm -f "$report"
  # m:ss.ss or h:mm:ss into seconds.
  local seconds
  seconds=$(echo "$wall" | awk -F: '{s=0; for (i=1; i<=NF; i++) s=s*60+$i; printf "%.2f", s}')
  printf '%8s s  %8.1f MB peak  exit %d' "$seconds" "$(echo "$rss / 1024" | bc -l)" "$code"
}

cat "$photos"/*.jpg >/dev/null  # from the page cache, like the other benchmarks
rm -rf "$photos/ruk_thumbs" "$photos/Index.HTM" "$files/Index.HTM" "$files"/Inde[0-9]*.HTM
echo "ruk.exe load on $(nproc) cores"
echo "100,000 small files:"
echo "  Index /R /L         first  $(measure "$files" Index /R /L)"
echo "  Index /R /L         again  $(measure "$files" Index /R /L)"
echo "  Index ALL /D50 /R          $(measure "$files" Index ALL /D50 /R)"
echo "5,000 JPEGs of ${photo_width}x${photo_height}:"
echo "  Index /P100 /S4 /I  first  $(measure "$photos" Index /P100 /S4 /I)"
echo "  Index /P100 /S4 /I  again  $(measure "$photos" Index /P100 /S4 /I)"
echo "  /t /I (tour pages)         $(measure "$photos" /t /I)"
