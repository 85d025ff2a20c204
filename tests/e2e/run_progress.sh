#!/usr/bin/env bash
# The run's progress and result in the real window. A failing run shows the error box with
# the generator's messages after the open-folder question; a slow run shows the progress
# window once the question is answered, and the automatic opening opens the page only after
# the run has ended. Its button and Esc cancel it. A generator that says nothing on the
# channel has its page opened when it wrote one, and no box.
source "$(dirname "$0")/lib.sh"

start=$work/start
target=$work/pics
mkdir -p "$start" "$target"
make_stub_xdg_open "$work/opened.txt"
# The page opener tells whether the run had finished when it was asked.
cat >"$work/stubs/xdg-open" <<STUB
#!/bin/sh
if [ -e "$target/finished" ]; then echo "\$1 after the run"; else echo "\$1 during the run"; fi >>"$work/opened.txt"
STUB

# stub_generator BODY: a generator that runs BODY with its channel on descriptor 3.
stub_generator() {
  cat >"$start/ruk.exe" <<STUB
#!/bin/bash
say() { printf '%s\n' "\$*" >&"\$RUKT_CHANNEL"; }
$1
STUB
  chmod +x "$start/ruk.exe"
}

# Automatic opening on, through the hidden icon.
stub_generator 'exit 0'
start_app "$start" "$target"
pointer_to Icon1
read -r icon_x icon_y < <(point_of Icon1)
for _ in $(seq 100); do
  import -window "$main_window" "$work/icon.png"
  [ "$(convert "$work/icon.png" -format "%[pixel:p{$icon_x,$icon_y}]" info:)" != "srgb(192,192,192)" ] && break
  sleep 0.05
done
xdotool click 1

# A failing run: nothing of it before the question is answered, although the window saw
# it end while the boxes were open; then its messages, the cause it leaves to the window in
# the window's words. An older page is there, and stays unopened.
touch "$target/Index.HTM"
stub_generator 'say "progress 0 0"; say "message サイズ abc"
say "$(printf "cause not-a-number\tsize\tabc\t1\t4096")"; say "end 2"; exit 2'
click_control Start
wait_log '^dialog 警告 '
answer_dialog y
wait_log '^dialog RUK Tolvane Index '
wait_log '^run ended 2$'
answer_dialog Return
wait_log '^dialog 確認 '
answer_dialog n
wait_log '^dialog RUK Tolvane ページを作成できませんでした。\\n\\nサイズ abc\\nｻｲｽﾞ「abc」は数ではありません（1 から 4096 までの数字で書きます）。$'
expect_order '^answer 確認 ' 'ページを作成できませんでした' "the error box came before the question"
answer_dialog Return
wait_log '^run done not-written$'
# The next run opens its page once: an opening here would stand before it in the record.
[ ! -s "$work/opened.txt" ] || fail "a page that was not written was opened: $(cat "$work/opened.txt")"

# Start over the existing page: Yes to the overwrite question, the parameter message, then
# ANSWER (y or n) to the open-folder question.
start_over_the_page() {
  click_control Start
  wait_log '^dialog 警告 '
  answer_dialog y
  wait_log '^dialog RUK Tolvane Index '
  answer_dialog Return
  wait_log '^dialog 確認 '
  answer_dialog "$1"
}

# A slow run: the progress window after the question, with no count until the run tells
# one and then at once "0 / 4"; the page after the run.
stub_generator "while [ ! -e go ]; do sleep 0.05; done; say 'progress 0 4'
while [ ! -e finish ]; do sleep 0.05; done
for i in 1 2 3 4; do say \"progress \$i 4\"; sleep 0.2; done
touch '$target/finished'; say 'end 0'; exit 0"
: >"$RUKT_EVENT_LOG"
start_over_the_page n
wait_log '^answer 確認 no'
wait_log '^progress shown'
[ "$(grep -n '^answer 確認' "$RUKT_EVENT_LOG" | cut -d: -f1)" -lt \
  "$(grep -n '^progress shown' "$RUKT_EVENT_LOG" | cut -d: -f1)" ] || fail "progress window before the answer"
[ "$(count_log '^progress [0-9]')" -eq 0 ] || fail "a count before the run told one"
touch "$target/go"
wait_log '^progress 0 / 4$'
touch "$target/finish"
wait_log '^progress 4 / 4$'
[ ! -s "$work/opened.txt" ] || fail "the page was opened while the run was going"
wait_log '^progress closed'
wait_log '^run done written$'
wait_lines "$work/opened.txt" 1
[ "$(cat "$work/opened.txt")" = "$target/Index.HTM after the run" ] ||
  fail "page opening: $(cat "$work/opened.txt")"
[ "$(count_log '^dialog RUK Tolvane ページ')" -eq 0 ] || fail "a run that succeeded added a box"

# Cancel: the run is asked to stop and says so; no box.
stub_generator "trap 'say \"end 5\"; exit 5' TERM; say 'progress 0 9'; for i in \$(seq 100); do sleep 0.1; done; say 'end 0'"
: >"$RUKT_EVENT_LOG"
start_over_the_page y  # open the folder: nothing waits, the window comes after the delay
wait_log '^progress shown'
progress=$(xdotool search --onlyvisible --name '^RUK Tolvane$' | tail -1)
[ -n "$progress" ] || fail "no progress window"
click_in "$progress" progress:Cancel
wait_log '^progress cancel'
wait_log '^progress closed'
wait_log '^run done cancelled$'
[ "$(count_log '^dialog RUK Tolvane ページ')" -eq 0 ] || fail "a cancelled run added a box"

# Esc in the progress window cancels too; the page stays as it was.
printf 'old page' >"$target/Index.HTM"
stub_generator "trap 'say \"end 5\"; exit 5' TERM; say 'progress 0 9'; for i in \$(seq 100); do sleep 0.1; done
printf 'new page' >Index.HTM; say 'end 0'"
: >"$RUKT_EVENT_LOG"
start_over_the_page y
wait_log '^progress shown'
progress=$(xdotool search --onlyvisible --name '^RUK Tolvane$' | tail -1)
[ -n "$progress" ] || fail "no progress window"
xdotool mousemove --window "$progress" 5 5
xdotool windowfocus "$progress" 2>/dev/null || true
xdotool key Escape
wait_log '^progress cancel'
wait_log '^progress closed'
wait_log '^run done cancelled$'
[ "$(count_log '^dialog RUK Tolvane ページ')" -eq 0 ] || fail "a run cancelled by Esc added a box"
[ "$(cat "$target/Index.HTM")" = 'old page' ] || fail "a cancelled run changed the page"

# A generator that says nothing on the channel (an older one): its page is opened once it
# has ended, and no box; one that wrote no page opens nothing and says nothing.
rm -f "$target/Index.HTM" "$target/finished"
: >"$work/opened.txt"
stub_generator "sleep 0.5; printf 'page' >Index.HTM; touch '$target/finished'; exit 0"
: >"$RUKT_EVENT_LOG"
click_control Start
wait_log '^dialog RUK Tolvane Index '
answer_dialog Return
wait_log '^dialog 確認 '
answer_dialog n
wait_log '^run done written$'
wait_lines "$work/opened.txt" 1
[ "$(cat "$work/opened.txt")" = "$target/Index.HTM after the run" ] ||
  fail "silent run's page: $(cat "$work/opened.txt")"
rm -f "$target/Index.HTM" "$target/finished"
: >"$work/opened.txt"
stub_generator "sleep 0.5; touch '$target/finished'; exit 0"
click_control Start
wait_count '^dialog RUK Tolvane Index ' 2
answer_dialog Return
wait_count '^dialog 確認 ' 2
answer_dialog n
wait_count '^run done written$' 2
[ "$(count_log '^dialog RUK Tolvane ページ')" -eq 0 ] || fail "a silent run added a box"
# The page written now, the result view opens it: an opening of the missing page by the run
# would stand before it in the record.
printf 'page' >"$target/Index.HTM"
click_control BitBtn2
wait_lines "$work/opened.txt" 1
[ "$(cat "$work/opened.txt")" = "$target/Index.HTM after the run" ] ||
  fail "a page that was not there was opened: $(cat "$work/opened.txt")"

xdotool windowclose "$main_window" 2>/dev/null || xdotool key --window "$main_window" alt+F4
wait_exit || fail "exit code $?"
echo "PASS run_progress"
