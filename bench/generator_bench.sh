#!/bin/bash
# Times ruk.exe on 200 photo-like 3000x2000 JPEGs, all on every core, against peers doing
# the same work: the default index run (thumbnails and their 2x copies) against
# vipsthumbnail making both sizes and the decode-only limit (djpeg at the scale ruk.exe
# decodes at); the tour run (viewing images fitted to 1600x1600 and to 800x800) against
# djpeg decoding at the generator's scale plus cjpeg encoding images of both viewing sizes,
# and its peak memory; each again with nothing changed. Then pages for 100,000 small files.
#
#   bench/generator_bench.sh [BUILD_DIR]      (default: build; use a Release build)
#   WORK=/tmp/ruk-bench REPEAT=3 bench/generator_bench.sh build-release
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
work=${WORK:-/tmp/ruk-bench}
repeat=${REPEAT:-3}
cores=$(nproc)
for tool in vipsthumbnail djpeg cjpeg; do
  command -v $tool >/dev/null || { echo "$tool is missing" >&2; exit 1; }
done
[ -x /usr/bin/time ] || { echo "/usr/bin/time is missing (package time)" >&2; exit 1; }
source "$here/generator_lib.sh"
find_generator_tools

photos=$work/photos
if [ "$(ls "$photos"/photo*.jpg 2>/dev/null | wc -l)" != 200 ]; then
  rm -rf "$photos" && mkdir -p "$photos"
  "$maker" photos "$photos" 200 3000 2000
fi
cat "$photos"/*.jpg >/dev/null  # every tool reads from the page cache

# Each peer runs one process per file, as many at a time as there are cores.
each_photo() { printf '%s\0' "$photos"/photo*.jpg | xargs -0 -n 1 -P "$cores" "$@"; }

# The default line of the window: thumbnails of at most 100x100, so 2x copies of 200x200.
# A 3000x2000 photograph decoded at 1/8 is 375x250, enough for both.
fresh() { rm -rf "$photos/ruk_thumbs" "$photos"/*.HTM; }
setup_ruk() { fresh; }
run_ruk() { (cd "$photos" && "$ruk" Index /P100 /M /R /L /S2 /C); }
setup_ruk_again() { [ -d "$photos/ruk_thumbs" ] || run_ruk >/dev/null; }
run_ruk_again() { run_ruk; }
vips_out=$work/vips_out
setup_vips() { rm -rf "$vips_out"; mkdir -p "$vips_out"; }
run_vips() {
  local per=$(( (200 + cores - 1) / cores ))
  printf '%s\0' "$photos"/photo*.jpg |
    xargs -0 -n "$per" -P "$cores" sh -c '
      vipsthumbnail --size 100x100 -o "$0/%s.jpg[Q=85,optimize_coding,strip]" "$@" &&
      vipsthumbnail --size 200x200 -o "$0/%s-2x.jpg[Q=85,optimize_coding,strip]" "$@"' "$vips_out"
}
setup_djpeg8() { true; }
run_djpeg8() { each_photo djpeg -scale 1/8 -outfile /dev/null; }
setup_djpeg4() { true; }
run_djpeg4() { each_photo djpeg -scale 1/4 -outfile /dev/null; }
measure_rounds ruk ruk_again vips djpeg8 djpeg4

# Tour pages: viewing images of 1600x1067 and 800x533 from one decode. At 1/2 the
# photographs would be 1500x1000, too small, so ruk.exe decodes them whole; the peer
# encodes as ruk.exe does (quality 85, optimised tables) from images of both viewing sizes
# made beforehand.
viewing_in=$work/viewing_in
if [ "$(ls "$viewing_in"/*.ppm 2>/dev/null | wc -l)" != 400 ]; then
  rm -rf "$viewing_in" && mkdir -p "$viewing_in"
  each_photo sh -c 'vipsthumbnail --size 1600x1600 -o "$0/%s.ppm" "$1" &&
    vipsthumbnail --size 800x800 -o "$0/%s-800.ppm" "$1"' "$viewing_in"
fi
cat "$viewing_in"/*.ppm >/dev/null
setup_tour() { fresh; }
run_tour() { (cd "$photos" && "$ruk" /t /C); }
setup_tour_again() { [ -f "$photos/TOUR000.HTM" ] || run_tour >/dev/null; }
run_tour_again() { run_tour; }
setup_djpeg1() { true; }
run_djpeg1() { each_photo djpeg -scale 1/1 -outfile /dev/null; }
setup_cjpeg() { true; }
run_cjpeg() {
  printf '%s\0' "$viewing_in"/*.ppm |
    xargs -0 -n 1 -P "$cores" cjpeg -quality 85 -optimize -outfile /dev/null
}
measure_rounds tour tour_again djpeg1 cjpeg
t_ruk=${best_time[ruk]} t_ruk_again=${best_time[ruk_again]} t_vips=${best_time[vips]}
t_djpeg8=${best_time[djpeg8]} t_djpeg4=${best_time[djpeg4]}
t_tour=${best_time[tour]} t_tour_again=${best_time[tour_again]}
t_djpeg1=${best_time[djpeg1]} t_cjpeg=${best_time[cjpeg]}
t_tour_peer=$(echo "$t_djpeg1 + $t_cjpeg" | bc -l)
# Peak memory (maximum resident set size) of the tour run, the best of $repeat.
tour_peak_mb=""
for _ in $(seq "$repeat"); do
  fresh
  kb=$(cd "$photos" && /usr/bin/time -f %M "$ruk" /t /C 2>&1 >/dev/null | tail -n 1)
  mb=$(( (kb + 1023) / 1024 ))
  if [ -z "$tour_peak_mb" ] || [ "$mb" -lt "$tour_peak_mb" ]; then tour_peak_mb=$mb; fi
done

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
percent() { printf '%.1f' "$(echo "100 * $1 / $2" | bc -l)"; }
echo "200 JPEGs of 3000x2000 on $cores cores, best of $repeat rounds:"
echo " index, thumbnails of 100x100 and 2x copies of 200x200:"
echo "  ruk.exe Index /P100 /M /R /L /S2 /C       $t_ruk s"
echo "  vipsthumbnail, both sizes, Q85            $t_vips s"
echo "  djpeg -scale 1/8 (ruk.exe's scale)        $t_djpeg8 s"
echo "  djpeg -scale 1/4                          $t_djpeg4 s"
echo "  ruk.exe / djpeg 1/8 limit                 $(ratio "$t_ruk" "$t_djpeg8")   (goal <= 1.3)"
echo "  ruk.exe / djpeg 1/4                       $(ratio "$t_ruk" "$t_djpeg4")"
echo "  ruk.exe / vipsthumbnail                   $(ratio "$t_ruk" "$t_vips")   (goal <= 0.7)"
echo "  second run, nothing changed               $t_ruk_again s = $(percent "$t_ruk_again" "$t_ruk")% of the first   (goal < 5%)"
echo " tour, viewing images of 1600x1067 and 800x533:"
echo "  ruk.exe /t /C                             $t_tour s"
echo "  djpeg -scale 1/1 (ruk.exe's scale)        $t_djpeg1 s"
echo "  cjpeg -quality 85 -optimize, both sizes   $t_cjpeg s"
echo "  ruk.exe / (djpeg + cjpeg) limit           $(ratio "$t_tour" "$t_tour_peer")   (goal <= 1.1)"
echo "  ruk.exe /t /C peak memory                 $tour_peak_mb MB   (goal < 100 MB)"
echo "  second run, nothing changed               $t_tour_again s = $(percent "$t_tour_again" "$t_tour")% of the first   (goal < 5%)"
echo "100,000 small files, no thumbnails:"
echo "  ruk.exe Index /R /L                       $t_files s   (goal < 2 s)"
echo "  ruk.exe Index /D50 /R /L                  $t_files_split s   ($(ls "$files" | grep -c '^Inde[0-9]*\.HTM$') pages)"
