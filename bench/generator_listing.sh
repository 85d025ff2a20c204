#!/bin/bash
# Times an index of 100,000 small files with no thumbnails (one in ten an .htm page of the
# user's) against what listing the folder costs the file system: `find | sort` of the same
# folder, in turns. Prints both and the ratio (goal: at most 1.5).
#
#   bench/generator_listing.sh [BUILD_DIR]      (default: build; use a Release build)
#   WORK=/tmp/ruk-bench REPEAT=5 bench/generator_listing.sh build-release
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
work=${WORK:-/tmp/ruk-bench}
repeat=${REPEAT:-5}
source "$here/generator_lib.sh"
find_generator_tools

files=$work/files
if [ "$(find "$files" -maxdepth 1 -name 'file*' 2>/dev/null | wc -l)" != 100000 ]; then
  rm -rf "$files" && mkdir -p "$files"
  "$maker" files "$files" 100000
fi
rm -f "$files"/*.HTM
ls -f "$files" >/dev/null  # the folder's blocks in the cache for both

setup_find() { true; }
run_find() { find "$files" -mindepth 1 -maxdepth 1 | sort >/dev/null; }
# The first run of each round writes the page; the second finds it the same and keeps it.
setup_ruk() { rm -f "$files/Index.HTM"; }
run_ruk() { (cd "$files" && "$ruk" Index /R /L); }
setup_ruk_again() { [ -f "$files/Index.HTM" ] || run_ruk >/dev/null; }
run_ruk_again() { run_ruk; }
measure_rounds find ruk ruk_again

ratio() { printf '%.2f' "$(echo "$1 / $2" | bc -l)"; }
echo "100,000 small files, no thumbnails, best of $repeat rounds (sort in ${LC_ALL:-${LANG:-C}}):"
echo "  find | sort                               ${best_time[find]} s"
echo "  ruk.exe Index /R /L, page written         ${best_time[ruk]} s = $(ratio "${best_time[ruk]}" "${best_time[find]}")x   (goal <= 1.5)"
echo "  ruk.exe Index /R /L, page unchanged       ${best_time[ruk_again]} s = $(ratio "${best_time[ruk_again]}" "${best_time[find]}")x"
