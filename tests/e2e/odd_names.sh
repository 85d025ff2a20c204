#!/usr/bin/env bash
# Folders named as the system has them, whatever CP932 could hold: Ünïcode 写真 🌸 사진 is shown
# in the list, entered with a click, run in, and its page opened; x¥b beside x\b and a name
# that is no UTF-8 are each the folder they name, given on the command line. A menu start
# opens the folder the last run ran in, and the pictures folder once that one is gone.
source "$(dirname "$0")/lib.sh"

start=$work/start
name='Ünïcode 写真 🌸 사진'
mkdir -p "$start/$name"
make_stub_xdg_open "$work/opened.txt"
# The stub generator writes the page, so the view-result button has one to open.
cat >"$start/ruk.exe" <<STUB
#!/bin/sh
pwd >>"$work/generator.txt"
echo '<html>' >Index.HTM
[ -n "\${RUKT_CHANNEL:-}" ] && echo 'end 0' >&"\$RUKT_CHANNEL"
exit 0
STUB
chmod +x "$start/ruk.exe"

start_app "$start"
depth=$(tr -cd '/' <<<"$start" | wc -c)
click_control DirectoryListBox1 60 $((1 + (depth + 1) * 16 + 8))  # the row below the start folder
click_control Start
wait_log '^dialog RUK Tolvane Index /P100 /M /R /L /S2 /C $'
import -window "$main_window" "${RUKT_SHOT:-$work/odd_names.png}"
answer_dialog Return
wait_log '^dialog 確認'
answer_dialog n
wait_log '^answer 確認 no'
wait_log '^run done written'
[ "$(cat "$work/generator.txt")" = "$start/$name" ] || fail "generator ran in: $(cat "$work/generator.txt")"
click_control BitBtn2  # the view-result button
wait_lines "$work/opened.txt" 1
[ "$(cat "$work/opened.txt")" = "$start/$name/Index.HTM" ] || fail "opened: $(cat "$work/opened.txt")"
[ "$(cat "$XDG_STATE_HOME/rukt/last-folder")" = "$start/$name" ] ||
  fail "last folder kept as: $(cat "$XDG_STATE_HOME/rukt/last-folder" 2>/dev/null)"
xdotool windowclose "$main_window" 2>/dev/null || true
wait_exit || fail "exit code $?"

# start_and_run FOLDER ARGS...: starts the window with ARGS, presses Start without touching
# the list, and checks that the generator ran in FOLDER.
start_and_run() {
  local folder=$1
  shift
  : >"$work/generator.txt"
  start_app "$start" "$@"
  start_declining
  wait_lines "$work/generator.txt" 1
  [ "$(cat "$work/generator.txt")" = "$folder" ] || fail "ran in $(cat "$work/generator.txt"), not $folder"
  xdotool windowclose "$main_window" 2>/dev/null || true
  wait_exit || fail "exit code $?"
}

# A menu start opens the last run's folder: Start runs there without a click.
rm "$start/$name/Index.HTM"
start_and_run "$start/$name" --menu

# That folder gone, the menu start opens the pictures folder the launcher names.
rm -rf "${start:?}/$name"
mkdir -p "$work/Pictures"
RUKT_FIRST_FOLDER=$work/Pictures start_and_run "$work/Pictures" --menu

# Given on the command line, each of these is the folder it names.
mkdir -p "$work/x¥b" "$work/x\\b"
for folder in "$work/x¥b" "$work/x\\b" "$work/pic$(printf '\377')s"; do
  mkdir -p "$folder"
  start_and_run "$folder" "$folder"
done
echo "PASS odd_names"
