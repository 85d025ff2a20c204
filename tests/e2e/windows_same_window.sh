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

# A Linux stub generator that records what the Windows recorder records, in its format.
make_linux_recorder() {
  cat >"$1/ruk.exe" <<STUB
#!/bin/sh
{ printf 'cwd=%s\n' "\$(pwd)"; for a in "\$@"; do printf 'arg=%s\n' "\$a"; done; echo end; } >>"$2"
[ -n "\${RUKT_CHANNEL:-}" ] && echo 'end 0' >&"\$RUKT_CHANNEL"
exit 0
STUB
  chmod +x "$1/ruk.exe"
}

start_linux() {
  : >"$RUKT_EVENT_LOG"
  (cd "$1" && exec "$linux_bin/rukt" "$2") >"$work/app.out" 2>&1 &
  app_pid=$!
  wait_log '^drawn'
  main_window=$(xdotool search --name '^RUK Tolvane Ver\. 1\.03J$' | head -1)
  [ -n "$main_window" ] || fail "main window not found"
}

# From the defaults: every kind of control once or twice.
click_sequence() {
  click 233 38  # Edit1, then its text replaced by one of 4 bytes
  xdotool key End BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace
  xdotool type --delay 20 Pics
  click 330 50   # RadioGroup3, item 1 (all files)
  click 175 157  # CheckBox2, centering off
  click 250 141  # CheckBox8, titles on
  click 380 155  # UpDown1's up arrow: size 101
  click 340 177  # RadioButton1, height alone
  click 185 197  # UpDown3's down arrow: one per row
  click 175 257  # CheckBox5, image information on
  click 320 215  # CheckBox6, date on
  click 330 231  # CheckBox7, the Japanese form
  click 336 260  # Start
  wait_log '^dialog RUK Tolvane '
  grep '^dialog RUK Tolvane ' "$RUKT_EVENT_LOG" >"$1/line.txt"
  answer_dialog Return
  wait_log '^dialog 確認'
  answer_dialog n
  wait_log '^answer 確認 no'
  click 415 260  # Exit
  wait_log '^closed'
  wait_exit || fail "exit code $?"
}

linux=$work/linux
mkdir -p "$linux"
make_linux_recorder "$linux" "$linux/generator.txt"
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
