#!/usr/bin/env bash
# Folder names that change on their way through CP932: 旅行〜2024 (U+301C comes back as
# U+FF5E) is the folder Start runs in and the file browser opens; x¥b while x\b exists names
# neither, so the window reports an invalid name and nothing runs in or opens x\b; Start
# then says that ruk.exe could not be started in that folder.
source "$(dirname "$0")/lib.sh"

start=$work/start
mkdir -p "$start"
make_stub_generator "$start" "$work/generator.txt"
make_stub_xdg_open "$work/opened.txt"

target="$work/旅行〜2024"
mkdir -p "$target"
start_app "$start" "$target"
click_control Start
wait_log '^dialog RUK Tolvane Index /P100 /M /R /L /S2 /C $'
answer_dialog Return
wait_log '^dialog 確認'
answer_dialog y
wait_log '^answer 確認 yes'
wait_runs "$work/generator.txt" 1
wait_lines "$work/opened.txt" 1
[ "$(run_folder "$work/generator.txt")" = "$target" ] || fail "generator ran in: $(run_folder "$work/generator.txt")"
[ "$(cat "$work/opened.txt")" = "$target" ] || fail "file browser got: $(cat "$work/opened.txt")"
xdotool windowclose "$main_window" 2>/dev/null || true
wait_exit || fail "exit code $?"

: >"$work/generator.txt"
: >"$work/opened.txt"
mkdir -p "$work/x¥b" "$work/x\\b"
: >"$RUKT_EVENT_LOG"
(cd "$start" && exec "$RUKT_BIN/rukt" "$work/x¥b") >"$work/app.out" 2>&1 &
app_pid=$!
wait_log '^dialog RUK Tolvane 不正なﾌｧｲﾙ名です\.$'
answer_dialog Return
wait_log '^drawn'
find_main_window
click_control Start
wait_log '^dialog RUK Tolvane Index /P100 /M /R /L /S2 /C $'
answer_dialog Return
wait_log '^dialog 確認'
answer_dialog y
wait_log '^answer 確認 yes'
wait_log '^dialog RUK Tolvane ページを作成できませんでした。\\n\\nruk\.exe を起動できませんでした（フォルダ .* を開けません）。$'
answer_dialog Return
[ "$(count_log '^run started')" -eq 0 ] || fail "the generator was started"
# What comes after: the folder list's double-click opens the file browser on the start
# folder, so whatever the Yes above had opened would stand before it.
row=$(tr -cd '/' <<<"$start" | wc -c)
pointer_to DirectoryListBox1 60 $((1 + row * 16 + 8))
xdotool click --repeat 2 --delay 80 1
wait_lines "$work/opened.txt" 1
[ "$(cat "$work/opened.txt")" = "$start" ] || fail "file browser got: $(cat "$work/opened.txt")"
[ ! -s "$work/generator.txt" ] || fail "generator ran in: $(run_folder "$work/generator.txt")"
xdotool windowclose "$main_window" 2>/dev/null || true
wait_exit || fail "exit code $?"
echo "PASS odd_names"
