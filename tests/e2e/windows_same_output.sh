#!/usr/bin/env bash
# One Japanese-named folder of photographs, copied twice: the Linux ruk.exe runs in one copy,
# the Windows ruk.exe under Wine in the other, and Index.HTM must come out byte for byte the
# same, the thumbnails too. A thumbnail records which file it was made from (device and inode
# on Linux, volume and file index on Windows), which no two copies share: those two fields
# are masked, with the same length, before the comparison; every other byte counts.
#   windows_same_output.sh LINUX_RUK MAKE_PHOTOS WINDOWS_RUK WORK_FOLDER WINE_COMMAND...
set -euo pipefail
linux_ruk=$1
make_photos=$2
windows_ruk=$3
work=$4
shift 4
args=(Index /P100 /M /R /L /S2 /C)
album=写真アルバム

rm -rf "$work"
source=$work/source/$album
mkdir -p "$source"
"$make_photos" photos "$source" 5 640 480 jpg >/dev/null
"$make_photos" photos "$source" 3 333 500 png >/dev/null
mv "$source/photo000.jpg" "$source/夏の海.jpg"
mv "$source/photo001.png" "$source/ソフト 表.png"
# Whole seconds: Windows keeps file times in steps of 100 ns, Linux in nanoseconds.
touch -d @1700000000 "$source"/*
for side in linux windows; do
  mkdir -p "$work/$side"
  cp -a "$source" "$work/$side/"
done

(cd "$work/linux/$album" && "$linux_ruk" "${args[@]}")
(cd "$work/windows/$album" && "$@" "$windows_ruk" "${args[@]}")

linux=$work/linux/$album
windows=$work/windows/$album
cmp "$linux/Index.HTM" "$windows/Index.HTM"
if ! diff <(ls "$linux/ruk_thumbs") <(ls "$windows/ruk_thumbs"); then
  echo "The two runs made thumbnails of other names" >&2
  exit 1
fi
masked() {
  LC_ALL=C sed -E 's/ruk source [0-9a-f]{16} [0-9a-f]{16} /ruk source ################################# /' "$1"
}
count=0
for thumbnail in "$linux"/ruk_thumbs/*; do
  name=$(basename "$thumbnail")
  if ! cmp <(masked "$thumbnail") <(masked "$windows/ruk_thumbs/$name"); then
    echo "The thumbnail $name differs" >&2
    exit 1
  fi
  count=$((count + 1))
done
[ "$count" -eq 16 ] || { echo "Expected 16 thumbnails, found $count" >&2; exit 1; }
echo "Index.HTM and $count thumbnails are the same from both builds"
