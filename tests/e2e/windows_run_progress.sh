#!/usr/bin/env bash
# The run's progress and result in the Windows window under Wine, with a generator stand-in
# speaking on the named pipe: a failing run shows the stop box with its message and the
# cause it leaves to the window after the open-folder question; a slow run shows the
# progress window after the question, which closes itself when the run ends, and a run
# that succeeds adds no box.
source "$(dirname "$0")/windows_lib.sh"

start=$work/start
target=$work/pics
mkdir -p "$start" "$target"
cp "${RUKT_CHANNEL_STUB:?the channel stub}" "$start/ruk.exe"

export RUKT_STUB=fail
start_app "$start" "$(windows_path "$target")"
click 336 260  # Start
wait_log '^dialog RUK Tolvane Index '
sleep 0.5  # the run ends meanwhile; its box must still wait
answer_dialog Return
wait_log '^dialog 確認 '
sleep 0.5
[ "$(count_log 'ページを作成できませんでした')" -eq 0 ] || fail "the error box came before the question"
answer_dialog n
wait_log '^dialog RUK Tolvane ページを作成できませんでした。\\n\\nサイズ abc\\nｻｲｽﾞ「abc」は数ではありません（1 から 4096 までの数字で書きます）。$'
stop_icon_shown || fail "the failure box shows no stop icon"
answer_dialog Return
wait_count '^answer RUK Tolvane ok' 2

# The stand-in reads the variable when it starts; the window passes our environment on.
export RUKT_STUB=slow
xdotool key --window "$main_window" alt+F4
wait_exit || fail "exit code $?"
start_app "$start" "$(windows_path "$target")"
click 336 260
wait_log '^dialog RUK Tolvane Index '
answer_dialog Return
wait_log '^dialog 確認 '
answer_dialog n
wait_log '^answer 確認 no'
wait_log '^progress shown'
wait_log '^progress [0-9] / 4$'
[ "$(grep -n '^answer 確認' "$RUKT_EVENT_LOG" | cut -d: -f1)" -lt \
  "$(grep -n '^progress shown' "$RUKT_EVENT_LOG" | cut -d: -f1)" ] || fail "progress window before the answer"
[ "$(count_log '^progress closed')" -eq 0 ] || fail "the progress window closed before the run ended"
touch "$target/finish"
wait_log '^progress 4 / 4$'
wait_log '^progress closed'
sleep 0.5
[ "$(count_log '^dialog RUK Tolvane ページ')" -eq 0 ] || fail "a run that succeeded added a box"

xdotool key --window "$main_window" alt+F4
wait_exit || fail "exit code $?"
echo "PASS windows_run_progress"
