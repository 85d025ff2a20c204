#!/usr/bin/env bash
# Typing in the real window: Edit1 takes at most 8 bytes, and the typed name reaches the
# parameter line; the up-down arrow keys in Edit5 step the thumbnails per row; Up on
# RadioButton2 selects RadioButton1 (height alone, no /M).
source "$(dirname "$0")/lib.sh"

start=$work/start
mkdir -p "$start"
make_stub_generator "$start" "$work/generator.txt"
start_app "$start"
click_control Edit1
xdotool key ctrl+a BackSpace
xdotool type --delay 20 "Photos2026x"
click_control Edit5  # thumbnails per row
xdotool key Up Up
click_control RadioButton2  # height and width
xdotool key Up
click_control Start
wait_log '^dialog RUK Tolvane Photos20 /P100 /R /L /S4 /C $'
answer_dialog Return
wait_log '^dialog 確認'
answer_dialog n
echo "PASS typing"
