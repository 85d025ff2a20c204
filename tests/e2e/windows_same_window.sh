#!/usr/bin/env bash
# One sequence of clicks and keys, on the Linux window (FLTK) and then on the Windows window
# under Wine, on the same display: both must show the same parameter line, hand the generator
# the same arguments and save the same RUKT.CFG, byte for byte. The generator's working
# folder is the same folder in each system's own form, /... and Z:\..., so it is compared
# once brought to one form.
source "$(dirname "$0")/windows_lib.sh"
linux_bin=${RUKT_LINUX_BIN:?the folder holding the Linux rukt}

target=$work/pics
mkdir -p "$target"

start_linux() {
  : >"$RUKT_EVENT_LOG"
  (cd "$1" && exec "$linux_bin/rukt" "$2") >"$work/app.out" 2>&1 &
  app_pid=$!
  wait_log '^drawn'
  find_main_window
}

# From the defaults: every kind of control once or twice, each window clicked at the places
# it logged.
click_sequence() {
  click_control Edit1  # then its text replaced by one of 4 bytes
  xdotool key End BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace
  xdotool type --delay 20 Pics
  click_control 'RadioGroup3[1]'  # all files
  click_control CheckBox2         # centering off
  click_control CheckBox8         # titles on
  click_control UpDown1 7 4       # the up arrow: size 101
  click_control RadioButton1      # height alone
  click_control UpDown3 7 13      # the down arrow: one per row
  click_control CheckBox5         # image information on
  click_control CheckBox6         # date on
  click_control CheckBox7         # the Japanese form
  click_control Start
  wait_log '^dialog RUK Tolvane '
  grep '^dialog RUK Tolvane ' "$RUKT_EVENT_LOG" >"$1/line.txt"
  answer_dialog Return
  wait_log '^dialog 確認'
  answer_dialog n
  wait_log '^answer 確認 no'
  click_control OK  # Exit
  wait_log '^closed'
  wait_exit || fail "exit code $?"
}

linux=$work/linux
mkdir -p "$linux"
make_script_generator "$linux" "$linux/generator.txt"
start_linux "$linux" "$target"
click_sequence "$linux"
wait_runs "$linux/generator.txt" 1

windows=$work/windows
mkdir -p "$windows"
make_stub_generator "$windows" "$windows/generator.txt"
start_app "$windows" "$(windows_path "$target")"
[ -n "$main_window" ] || fail "no main window"
click_sequence "$windows"
wait_runs "$windows/generator.txt" 1

# The sequence's own outcome, so that the same fault on both sides shows too.
[ "$(cat "$linux/line.txt")" = 'dialog RUK Tolvane Pics ALL /P101 /R /L /Q /S1 /A1 /I ' ] ||
  fail "Linux parameter line: $(cat "$linux/line.txt")"
expected=$(echo 04 50 69 63 73 78 00 00 00 00  01 00 01 00  01 35 00 00 00  01 \
                03 31 30 31 00 00 00  00 00  03 41 4c 4c 00  01 00  6a 00 00 00 \
                01 00 00 00  01 00 00 00 | tr -d ' ')
cmp "$linux/line.txt" "$windows/line.txt" || fail "the parameter lines differ"
cmp "$linux/RUKT.CFG" "$windows/RUKT.CFG" || fail "the RUKT.CFG files differ"
bytes=$(od -An -tx1 -v "$linux/RUKT.CFG" | tr -d ' \n')
[ "$bytes" = "$expected" ] || fail "RUKT.CFG: $bytes"
grep -v '^cwd=' "$linux/generator.txt" >"$linux/arguments.txt"
grep -v '^cwd=' "$windows/generator.txt" >"$windows/arguments.txt"
cmp "$linux/arguments.txt" "$windows/arguments.txt" || fail "the generator's arguments differ"
[ "$(grep '^cwd=' "$linux/generator.txt")" = "cwd=$target" ] ||
  fail "Linux generator ran in $(grep '^cwd=' "$linux/generator.txt")"
[ "$(grep '^cwd=' "$windows/generator.txt")" = "cwd=$(windows_path "$target")" ] ||
  fail "Windows generator ran in $(grep '^cwd=' "$windows/generator.txt")"
echo "PASS windows_same_window"
