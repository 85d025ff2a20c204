#!/usr/bin/env bash
# One Japanese-named folder of photographs: the Linux ruk.exe runs in it, its page and
# thumbnails are moved aside, then the Windows ruk.exe runs in it under Wine, and Index.HTM
# must come out byte for byte the same, the thumbnails too, every byte of them. A thumbnail
# records its source only as digests under the user's key, so both runs are given the same
# key (the Linux one's, copied to where the Windows one keeps it) and read the same files.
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

linux=$work/linux
windows=$work/windows
mkdir -p "$linux" "$windows"
(cd "$source" && XDG_STATE_HOME=$work/state "$linux_ruk" "${args[@]}")
mv "$source/Index.HTM" "$source/ruk_thumbs" "$linux/"
key=$work/state/rukt/thumbnail-key
[ -s "$key" ] || { echo "The Linux run kept no thumbnail key in $key" >&2; exit 1; }
local_app_data=$("$@" cmd /c echo %LOCALAPPDATA% | tr -d '\r')
windows_state=$("$@" winepath -u "$local_app_data\\RUK Tolvane" | tr -d '\r')
mkdir -p "$windows_state"
cp "$key" "$windows_state/thumbnail-key"
(cd "$source" && "$@" "$windows_ruk" "${args[@]}")
mv "$source/Index.HTM" "$source/ruk_thumbs" "$windows/"
cmp "$windows_state/thumbnail-key" "$key"

cmp "$linux/Index.HTM" "$windows/Index.HTM"
if ! diff <(ls "$linux/ruk_thumbs") <(ls "$windows/ruk_thumbs"); then
  echo "The two runs made thumbnails of other names" >&2
  exit 1
fi
count=0
for thumbnail in "$linux"/ruk_thumbs/*; do
  name=$(basename "$thumbnail")
  if ! cmp "$thumbnail" "$windows/ruk_thumbs/$name"; then
    echo "The thumbnail $name differs" >&2
    exit 1
  fi
  count=$((count + 1))
done
[ "$count" -eq 16 ] || { echo "Expected 16 thumbnails, found $count" >&2; exit 1; }
echo "Index.HTM and $count thumbnails are the same from both builds"
