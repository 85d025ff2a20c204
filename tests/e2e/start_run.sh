#!/usr/bin/env bash
# Start with the default settings on a folder from the command line: the generator is
# launched in that folder with the default line, the line is shown, then the open-folder
# question; Yes opens the folder. With Index.HTM present the overwrite question comes
# first, and Esc there launches nothing.
source "$(dirname "$0")/lib.sh"

start=$work/start
target="$work/My Pics"
mkdir -p "$start" "$target"
make_stub_generator "$start" "$work/generator.txt"
make_stub_xdg_open "$work/opened.txt"

start_app "$start" "$target"
click_control Start
wait_log '^dialog RUK Tolvane Index /P100 /M /R /L /S2 /C $'
answer_dialog Return
wait_log '^dialog 確認 対象フォルダを開きますか？'
# はい, the left of its two buttons: the first box with two has drawn once Button2 is logged.
wait_log '^place dialog:Button2 '
click_in "$(wait_dialog_window)" dialog:Button1
wait_log '^answer 確認 yes'
wait_log '^run done written'
wait_runs "$work/generator.txt" 1
wait_lines "$work/opened.txt" 1
expected=$(printf '%s\n' "cwd=$target" arg=Index arg=/P100 arg=/M arg=/R arg=/L arg=/S2 arg=/C end)
[ "$(record_of "$work/generator.txt")" = "$expected" ] || fail "generator got: $(cat "$work/generator.txt")"
[ "$(cat "$work/opened.txt")" = "$target" ] || fail "file browser got: $(cat "$work/opened.txt")"

# A page of that name exists: the overwrite question first; Esc declines the run, which
# starts nothing before the open-folder question comes.
touch "$target/Index.HTM"
click_control Start
wait_log '^dialog 警告 同名のファイルがあるかもしれません。それでも実行しますか？'
answer_dialog Escape
wait_log '^answer 警告 no'
wait_count '^dialog 確認' 2
answer_dialog n
wait_count '^answer 確認 no' 1
[ "$(count_log '^run started')" -eq 1 ] || fail "a declined run launched the generator"
[ "$(count_log '^dialog RUK Tolvane')" -eq 1 ] || fail "the parameter line was shown for a declined run"

# Esc does nothing in the main window; the close box ends the program with code 0.
key_main Escape
xdotool windowclose "$main_window" 2>/dev/null || xdotool key --window "$main_window" alt+F4
wait_exit || fail "exit code $?"
echo "PASS start_run"
