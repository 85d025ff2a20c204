#!/bin/bash
# Times ruk.exe against the gallery generators a user would otherwise choose, where they are
# installed: llgal and thumbsup, each on the same 200 photo-like 3000x2000 JPEGs (hard links
# to the same files, in the page cache) and with thumbnails of at most 100 px, from nothing.
# Prints each time and its ratio to ruk.exe's; a peer that is missing is named and left out.
#
#   bench/generator_peers.sh [BUILD_DIR]      (default: build; use a Release build)
#   WORK=/tmp/ruk-bench REPEAT=1 bench/generator_peers.sh build-release
#
# The peers:
#   llgal (Debian):      apt-get install llgal
#   thumbsup (npm):      apt-get install graphicsmagick libimage-exiftool-perl nodejs npm
#                        npm install --prefix "$WORK" thumbsup      (or THUMBSUP=/path/to/it)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
work=${WORK:-/tmp/ruk-bench}
repeat=${REPEAT:-1}
cores=$(nproc)
source "$here/generator_lib.sh"
find_generator_tools

photos=$work/photos
if [ "$(ls "$photos"/photo*.jpg 2>/dev/null | wc -l)" != 200 ]; then
  rm -rf "$photos" && mkdir -p "$photos"
  "$maker" photos "$photos" 200 3000 2000
fi
cat "$photos"/photo*.jpg >/dev/null

# A folder of links to the photographs for each tool, so that no tool sees another's files.
linked() {
  rm -rf "$1" && mkdir -p "$1"
  ln "$photos"/photo*.jpg "$1/"
}

peers=(ruk)
ruk_in=$work/peer_ruk
setup_ruk() { linked "$ruk_in"; }
run_ruk() { (cd "$ruk_in" && "$ruk" Index /P100 /M /R /L /S2 /C); }
describe_ruk="ruk.exe Index /P100 /M /R /L /S2 /C (100 px and 2x copies)"

if command -v llgal >/dev/null; then
  peers+=(llgal)
  llgal_in=$work/peer_llgal
  setup_llgal() { linked "$llgal_in"; }
  run_llgal() { llgal -d "$llgal_in" --tx 100 --ty 100; }
  describe_llgal="llgal --tx 100 --ty 100"
else
  echo "llgal is not installed (apt-get install llgal): left out"
fi

thumbsup=${THUMBSUP:-$work/node_modules/.bin/thumbsup}
[ -x "$thumbsup" ] || thumbsup=$(command -v thumbsup || true)
if [ -n "$thumbsup" ] && command -v gm >/dev/null && command -v exiftool >/dev/null; then
  peers+=(thumbsup)
  thumbsup_in=$work/peer_thumbsup
  thumbsup_out=$work/peer_thumbsup_site
  setup_thumbsup() { linked "$thumbsup_in"; rm -rf "$thumbsup_out" "$work/thumbsup.db"; }
  # Its lightbox and download copies are links to the originals, as ruk.exe's index has.
  run_thumbsup() {
    "$thumbsup" --input "$thumbsup_in" --output "$thumbsup_out" --thumb-size 100 \
      --photo-preview link --photo-download link --concurrency "$cores" \
      --database-file "$work/thumbsup.db" --log-file "$work/thumbsup.log"
  }
  describe_thumbsup="thumbsup --thumb-size 100 (and its 300 px copies)"
else
  echo "thumbsup, gm or exiftool is missing (see the head of this script): left out"
fi

measure_rounds "${peers[@]}"
ratio() { printf '%.1f' "$(echo "$1 / $2" | bc -l)"; }
echo "200 JPEGs of 3000x2000 on $cores cores, from nothing, best of $repeat rounds:"
for peer in "${peers[@]}"; do
  description=describe_$peer
  line=$(printf '  %-52s %8s s' "${!description}" "${best_time[$peer]}")
  if [ "$peer" != ruk ]; then
    line+="   = $(ratio "${best_time[$peer]}" "${best_time[ruk]}")x ruk.exe"
  fi
  echo "$line"
done
