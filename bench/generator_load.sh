#!/bin/bash
# Load figures for ruk.exe: wall time and peak memory (maximum resident set size) on a folder
# of 100,000 small files and on one of 5,000 photo-like JPEGs, first run and unchanged rerun;
# on folders of 15 hostile images of each kind; on a folder of 30 JPEGs whose colour profiles
# declare tables of half a gigabyte, beside sparse pages with our mark (four of 1 GiB and a
# TOUR001.HTM of 64 GiB), whose peak must stay under 1 GB; and on 15 large PNGs and 15 large
# WebPs, against vipsthumbnail in parallel batches over all cores.
#
#   bench/generator_load.sh [BUILD_DIR]       (default: build; use an optimised build)
#   WORK=/tmp/ruk-load PHOTO_SIZE="1600 1200" bench/generator_load.sh build-genrel
#   ONLY=images bench/generator_load.sh       (the hostile and large images and the bombs)
#   ONLY=bombs bench/generator_load.sh        (the profiles and the huge pages alone)
#   ONLY=big bench/generator_load.sh          (the large images alone)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
work=${WORK:-/tmp/ruk-load}
read -r photo_width photo_height <<<"${PHOTO_SIZE:-1600 1200}"
[ -x /usr/bin/time ] || { echo "/usr/bin/time is missing (package time)" >&2; exit 1; }
source "$here/generator_lib.sh"
find_generator_tools

photos=$work/photos
files=$work/files
if [ "${ONLY:-all}" = all ]; then
  if [ "$(find "$files" -maxdepth 1 -type f 2>/dev/null | wc -l)" -lt 100000 ]; then
    rm -rf "$files" && mkdir -p "$files"
    "$maker" files "$files" 100000
  fi
  if [ "$(find "$photos" -maxdepth 1 -name 'photo*.jpg' 2>/dev/null | wc -l)" != 5000 ]; then
    rm -rf "$photos" && mkdir -p "$photos"
    "$maker" photos "$photos" 5000 "$photo_width" "$photo_height"
  fi
fi

# Runs ruk.exe with the given arguments in folder $1; prints seconds, peak MB and exit code.
measure() {
  local folder=$1
  shift
  measure_command "$folder" "$ruk" "$@"
}

# The same for any command. For a command that starts others, the peak is that of the
# largest single process.
measure_command() {
  local folder=$1
  shift
  local report
  report=$(mktemp)
  local code=0
  (cd "$folder" && /usr/bin/time -v -o "$report" "$@" >/dev/null 2>&1) || code=$?
  local wall rss
  wall=$(grep 'Elapsed (wall clock)' "$report" | awk '{print $NF}')
  rss=$(grep 'Maximum resident set size' "$report" | awk '{print $NF}')
  rm -f "$report"
  # m:ss.ss or h:mm:ss into seconds.
  local seconds
  seconds=$(echo "$wall" | awk -F: '{s=0; for (i=1; i<=NF; i++) s=s*60+$i; printf "%.2f", s}')
  printf '%8s s  %8.1f MB peak  exit %d' "$seconds" "$(echo "$rss / 1024" | bc -l)" "$code"
}

only=${ONLY:-all}
cores=$(nproc)

hostile() {
  local hostile=$work/hostile
  if [ "$(find "$hostile/sparse" -name '*.png' 2>/dev/null | wc -l)" != 15 ]; then
    rm -rf "$hostile" && mkdir -p "$hostile"
    "$maker" hostile "$hostile" 15
  fi
  echo "15 hostile images of each kind, Index GRA /P100:"
  local kind
  for kind in progressive scans screen lossless sparse; do
    rm -rf "$hostile/$kind/ruk_thumbs" "$hostile/$kind/Index.HTM"
    printf '  %-12s %s\n' "$kind" "$(measure "$hostile/$kind" Index GRA /P100)"
  done
}

# Profiles and pages of ours that would cost gigabytes if they were read whole. The pages
# are planted anew before each run, since a run removes a leftover page of its series.
bombs() {
  local bombs=$work/bombs
  if [ "$(find "$bombs" -maxdepth 1 -name 'profile*.jpg' 2>/dev/null | wc -l)" != 30 ]; then
    rm -rf "$bombs" && mkdir -p "$bombs"
    "$maker" profiles "$bombs" 30
    # Images that do get thumbnails, so that the tidy runs and reads every page of ours.
    "$maker" photos "$bombs" 2 640 480
  fi
  local head='<!DOCTYPE html>\n<html>\n<head>\n<meta charset="utf-8">\n'
  head+='<meta name="generator" content="ruk.exe 1.3.0">\n'
  plant() {
    printf '%b' "$head" >"$bombs/$1"
    truncate -s "$2" "$bombs/$1"
  }
  echo "30 JPEGs with profiles of 500 MB tables, 2 photos, four pages of ours of 1 GiB (sparse):"
  local args result peak worst=0
  for args in "Index GRA /P100" "/t" "/t with TOUR001.HTM of 64 GiB"; do
    rm -rf "$bombs/ruk_thumbs" "$bombs"/*.HTM
    local i
    for i in 1 2 3 4; do plant "page$i.htm" 1G; done
    [[ $args == *64* ]] && plant TOUR001.HTM 64G
    # shellcheck disable=SC2086 # the arguments are words
    result=$(measure "$bombs" ${args%% with*})
    printf '  %-31s %s\n' "$args" "$result"
    peak=$(echo "$result" | awk '{for (i = 1; i < NF; i++) if ($(i + 1) == "MB") print int($i)}')
    [ "$peak" -gt "$worst" ] && worst=$peak
  done
  rm -f "$bombs"/*.htm "$bombs"/*.HTM
  if [ "$worst" -lt 954 ]; then  # 10^9 bytes
    echo "  highest peak $worst MB: under 1 GB"
  else
    echo "  highest peak $worst MB: NOT under 1 GB"
  fi
}

big() {
  command -v vipsthumbnail >/dev/null || { echo "vipsthumbnail is missing (libvips-tools)" >&2; exit 1; }
  local format size
  for format in png webp; do
    local big=$work/big_$format
    if [ "$(find "$big" -maxdepth 1 -name "photo*.$format" 2>/dev/null | wc -l)" != 15 ]; then
      rm -rf "$big" && mkdir -p "$big"
      "$maker" photos "$big" 15 6000 4100 "$format"
    fi
    cat "$big"/*."$format" >/dev/null
    rm -rf "$big/ruk_thumbs" "$big/Index.HTM" "$work/vips_out" && mkdir -p "$work/vips_out"
    size=$(du -sm "$big" | cut -f1)
    echo "15 ${format^^}s of 6000x4100 ($size MB), thumbnails of height 100:"
    echo "  ruk.exe Index GRA /P100    $(measure "$big" Index GRA /P100)"
    local per=$(( (15 + cores - 1) / cores ))
    local list=$work/list_$format
    printf '%s\0' "$big"/*."$format" >"$list"
    echo "  vipsthumbnail, $cores at once $(measure_command "$big" xargs -0 -a "$list" -n "$per" \
      -P "$cores" vipsthumbnail --size x100 -o "$work/vips_out/%s.jpg") (largest process)"
  done
}

if [ "$only" != all ]; then
  echo "ruk.exe load on $cores cores"
  case $only in
    bombs) bombs ;;
    big) big ;;
    *) hostile && bombs && big ;;
  esac
  exit 0
fi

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
hostile
bombs
big
