#!/usr/bin/env bash
# The installed product end to end: install into a temporary prefix, start the launcher on a
# folder of photographs, press Start, wait for Index.HTM and check that its thumbnails exist
# and decode; Exit saves RUKT.CFG in the per-user start folder, and the next start shows
# the saved options.
source "$(dirname "$0")/lib.sh"
build=${RUKT_BUILD:?the build folder to install from}

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
for file in bin/rukt bin/ruk lib/rukt/rukt lib/rukt/ruk.exe share/rukt/Rukt.hlp \
  share/applications/rukt.desktop share/man/man1/rukt.1.gz share/man/man1/ruk.1.gz \
  share/man/man1/ruk.exe.1.gz share/doc/rukt/copyright share/doc/rukt/changelog.Debian.gz \
  share/icons/hicolor/scalable/apps/rukt.svg share/icons/hicolor/32x32/apps/rukt.png \
  share/metainfo/invalid.rukt.tolvane.metainfo.xml; do
  [ -e "$prefix/$file" ] || fail "not installed: $file"
done

photos=$work/Pictures
mkdir -p "$photos"
for i in 1 2 3; do
  convert -size 640x480 "gradient:red-blue" -swirl $((i * 40)) "$photos/photo$i.jpg"
done
echo "notes" >"$photos/readme.txt"
export XDG_CONFIG_HOME=$work/config

start_program "$work" "$prefix/bin/rukt" Pictures  # relative: the launcher makes it absolute
grep -q '^dialog RUK Tolvane RUK.EXE' "$RUKT_EVENT_LOG" && fail "the launcher's start folder has no ruk.exe"
click_control CheckBox5  # add image information
click_control Start
wait_log '^dialog RUK Tolvane Index /P100 /M /R /L /S2 /C /I $'
answer_dialog Return
wait_log '^dialog 確認'
answer_dialog n
wait_log '^run done written$' 60
[ -s "$photos/Index.HTM" ] || fail "no Index.HTM"
thumbs=$(grep -oE '<img [^>]*src="[^"]*"' "$photos/Index.HTM" | sed -E 's/.*src="([^"]*)"/\1/')
[ "$(wc -l <<<"$thumbs")" -eq 3 ] || fail "expected 3 thumbnails, got: $thumbs"
while read -r thumb; do
  identify "$photos/$thumb" >/dev/null 2>&1 || fail "thumbnail $thumb does not decode"
done <<<"$thumbs"
grep -q 'readme.txt' "$photos/Index.HTM" || fail "the text file is not listed"
click_control OK  # Exit
wait_exit || fail "exit code $?"
config=$XDG_CONFIG_HOME/rukt/RUKT.CFG
[ "$(stat -c %s "$config")" -eq 48 ] || fail "RUKT.CFG is not 48 bytes"
[ -L "$XDG_CONFIG_HOME/rukt/ruk.exe" ] || fail "no link to the installed ruk.exe"

start_program "$work" "$prefix/bin/rukt" "$photos"
click_control Start
wait_log '^dialog 警告'  # Index.HTM is there now
answer_dialog n
wait_log '^dialog 確認'
answer_dialog n
click_control OK
wait_exit || fail "exit code $?"
[ "$(od -An -tx1 -j 34 -N 1 "$config" | tr -d ' ')" = "01" ] || fail "image information not kept"
echo "PASS install"
