#!/usr/bin/env bash
# The run's progress and result in the Windows window under Wine, with a generator stand-in
# speaking on the named pipe: a failing run shows the stop box with its message and the
# cause it leaves to the window after the open-folder question; a slow run shows the
# progress window after the question, with its first count at once, and it closes itself
# when the run ends; a run that succeeds adds no box; the progress window's close box
# cancels the run.
source "$(dirname "$0")/windows_lib.sh"

start=$work/start
target=$work/pics
mkdir -p "$start" "$target"
cp "${RUKT_CHANNEL_STUB:?the channel stub}" "$start/ruk.exe"

export RUKT_STUB=fail
start_app "$start" "$(windows_path "$target")"
click_control Start
wait_log '^dialog RUK Tolvane Index '
# The window sees the run end while its boxes are open; its box still waits.
wait_log '^run ended 2$'
answer_dialog Return
wait_log '^dialog 確認 '
answer_dialog n
wait_log '^dialog RUK Tolvane ページを作成できませんでした。\\n\\nサイズ abc\\nｻｲｽﾞ「abc」は数ではありません（1 から 4096 までの数字で書きます）。$'
expect_order '^answer 確認 ' 'ページを作成できませんでした' "the error box came before the question"
stop_icon_shown || fail "the failure box shows no stop icon"
answer_dialog Return
wait_log '^run done not-written$'

# The stand-in reads the variable when it starts; the window passes our environment on.
# A slow run: no count until the run tells one, then "0 / 4" at once.
export RUKT_STUB=slow
xdotool key --window "$main_window" alt+F4
wait_exit || fail "exit code $?"
start_app "$start" "$(windows_path "$target")"
click_control Start
wait_log '^dialog RUK Tolvane Index '
answer_dialog Return
wait_log '^dialog 確認 '
answer_dialog n
wait_log '^answer 確認 no'
wait_log '^progress shown'
[ "$(grep -n '^answer 確認' "$RUKT_EVENT_LOG" | cut -d: -f1)" -lt \
  "$(grep -n '^progress shown' "$RUKT_EVENT_LOG" | cut -d: -f1)" ] || fail "progress window before the answer"
[ "$(count_log '^progress [0-9]')" -eq 0 ] || fail "a count before the run told one"
touch "$target/go"
wait_log '^progress 0 / 4$'
[ "$(count_log '^progress closed')" -eq 0 ] || fail "the progress window closed before the run ended"
touch "$target/finish"
wait_log '^progress 4 / 4$'
wait_log '^progress closed'
wait_log '^run done written$'
[ "$(count_log '^dialog RUK Tolvane ページ')" -eq 0 ] || fail "a run that succeeded added a box"

# The progress window's close box cancels the run; the page stays as it was.
export RUKT_STUB=wait
printf 'old page' >"$target/Index.HTM"
xdotool key --window "$main_window" alt+F4
wait_exit || fail "exit code $?"
start_app "$start" "$(windows_path "$target")"
click_control Start
wait_log '^dialog 警告 '
answer_dialog y
wait_log '^dialog RUK Tolvane Index '
answer_dialog Return
wait_log '^dialog 確認 '
answer_dialog n
wait_log '^progress shown'
progress=$(xdotool search --onlyvisible --name '^RUK Tolvane$' | tail -1)
[ -n "$progress" ] || fail "no progress window"
# The close box and Alt+F4 both send the window SC_CLOSE; with no window manager there is
# no frame to click. Keys go to the active window: a click makes it so.
xdotool mousemove --window "$progress" 5 5 click 1
wait_log '^progress active'
xdotool key alt+F4
wait_log '^progress cancel'
wait_log '^progress closed'
wait_log '^run done cancelled$'
[ "$(count_log '^dialog RUK Tolvane ページ')" -eq 0 ] || fail "a cancelled run added a box"
[ "$(cat "$target/Index.HTM")" = 'old page' ] || fail "a cancelled run changed the page"

xdotool key --window "$main_window" alt+F4
wait_exit || fail "exit code $?"
echo "PASS windows_run_progress"
