#!/usr/bin/env bash
# Split files ticked and Start: the generator receives the forced options; Exit saves them
# to RUKT.CFG; the next start shows them (Start sends the same line).
source "$(dirname "$0")/lib.sh"

start=$work/start
target=$work/pics
mkdir -p "$start" "$target"
make_stub_generator "$start" "$work/generator.txt"
make_stub_xdg_open "$work/opened.txt"

start_app "$start" "$target"
click_control CheckBox4  # split files
wait_log '^changed CheckBox4 1$'
click_control Start
wait_log '^dialog RUK Tolvane Index GRA /D5 /P100 /M /R /L /S2 /C $'
answer_dialog Return
wait_log '^dialog 確認'
answer_dialog n
click_control OK  # Exit
wait_exit || fail "exit code $?"
[ "$(stat -c %s "$start/RUKT.CFG")" -eq 48 ] || fail "RUKT.CFG is not 48 bytes"
bytes=$(od -An -tx1 -v "$start/RUKT.CFG" | tr -d ' \n')
[ "${bytes:22:2}" = "01" ] || fail "SplitFiles not saved: $bytes"
[ "${bytes:58:10}" = "0347524100" ] || fail "file type code not saved: $bytes"

start_app "$start" "$target"
click_control Start
wait_count '^dialog RUK Tolvane Index GRA /D5 /P100 /M /R /L /S2 /C $' 1
answer_dialog Return
wait_log '^dialog 確認'
answer_dialog n
xdotool windowclose "$main_window" 2>/dev/null || true
wait_exit || true
echo "PASS settings_roundtrip"
