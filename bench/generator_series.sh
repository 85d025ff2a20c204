#!/bin/bash
# Times ruk.exe writing long page series for 75,000 small files: one-row split pages
# (/D1 /S1, one page per file) and tour pages (/t), each as a first run into a folder
# with no pages, as a rerun over the pages the first run left with nothing changed, and
# as a rerun after one more file at the front of the list, which changes every page.
#
#   bench/generator_series.sh [BUILD_DIR]      (default: build; use a Release build)
#   WORK=/tmp/ruk-bench REPEAT=3 COUNT=75000 bench/generator_series.sh build-release
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
work=${WORK:-/tmp/ruk-bench}
repeat=${REPEAT:-3}
count=${COUNT:-75000}
source "$here/generator_lib.sh"
find_generator_tools

files=$work/series
if [ "$(find "$files" -maxdepth 1 -name 'file*' 2>/dev/null | wc -l)" != "$count" ]; then
  rm -rf "$files" && mkdir -p "$files"
  "$maker" files "$files" "$count"
fi

remove_pages() { find "$files" -maxdepth 1 -name '*.HTM' -delete; }
# One file more or less at the front: every page shows other files or another count.
toggle_front() {
  if [ -e "$files/a-front.txt" ]; then rm "$files/a-front.txt"; else echo front >"$files/a-front.txt"; fi
}
# Runs ruk.exe in the folder of files.
ruk_in_files() { (cd "$files" && "$ruk" "$@"); }

setup=remove_pages
split_first=$(best ruk_in_files Index /D1 /S1 /R)
setup=true
split_again=$(best ruk_in_files Index /D1 /S1 /R)
split_pages=$(find "$files" -maxdepth 1 -name 'Inde*.HTM' | wc -l)
setup=toggle_front
split_changed=$(best ruk_in_files Index /D1 /S1 /R)
remove_pages
rm -f "$files/a-front.txt"
setup=remove_pages
tour_first=$(best ruk_in_files /t)
setup=true
tour_again=$(best ruk_in_files /t)
tour_pages=$(find "$files" -maxdepth 1 -name 'TOUR*.HTM' | wc -l)
setup=toggle_front
tour_changed=$(best ruk_in_files /t)
remove_pages
rm -f "$files/a-front.txt"

ratio() { printf '%.2f' "$(echo "$1 / $2" | bc -l)"; }
echo "$count small files, best of $repeat:"
echo "  split Index /D1 /S1 /R, $split_pages pages:"
echo "    first run                   $split_first s"
echo "    rerun, nothing changed      $split_again s   ($(ratio "$split_again" "$split_first") of the first; goal <= 1)"
echo "    rerun, every page changed   $split_changed s   ($(ratio "$split_changed" "$split_first") of the first)"
echo "  tour /t, $tour_pages pages:"
echo "    first run                   $tour_first s"
echo "    rerun, nothing changed      $tour_again s   ($(ratio "$tour_again" "$tour_first") of the first; goal <= 1)"
echo "    rerun, every page changed   $tour_changed s   ($(ratio "$tour_changed" "$tour_first") of the first)"
