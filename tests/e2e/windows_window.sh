#!/usr/bin/env bash
# The Windows window under Wine: the notice when ruk.exe is missing; the close box; the
# client area;
# CheckBox3 reaching the parameter line that Start launches the generator with; the help
# window; Exit writing RUKT.CFG.
source "$(dirname "$0")/windows_lib.sh"

# No ruk.exe in the start folder: the notice before the window, which comes after it; the
# close box (Alt+F4) ends the program with code 0.
empty=$work/empty
mkdir -p "$empty"
start_app "$empty"
grep -q '^drawn' "$RUKT_EVENT_LOG" && fail "the window came before the notice"
wait_log '^dialog RUK Tolvane RUK\.EXE がありません！ RUK\.EXE と同じフォルダにインストールして下さい。$'
answer_dialog Return
wait_log '^answer RUK Tolvane ok'
wait_log '^drawn'
main_window=$(xdotool search --name '^RUK Tolvane Ver\. 1\.03J$' | head -1)
key_main alt+F4
wait_log '^closed'
wait_exit || fail "exit code $?"

start=$work/start
target=$work/pics
mkdir -p "$start" "$target"
make_stub_generator "$start" "$work/generator.txt"
start_app "$start" "$(windows_path "$target")"
[ -n "$main_window" ] || fail "no main window"
wait_log '^client 450x319$'
geometry=$(xdotool getwindowgeometry "$main_window" | awk '/Geometry/ { print $2 }')
[ "$geometry" = 450x319 ] || fail "client area $geometry"

# CheckBox3 off: the thumbnail options leave the line, and the generator gets it.
click 320 141
wait_log '^changed CheckBox3 0$'
click 336 260  # Start
wait_log '^dialog RUK Tolvane Index /M /R /L /C $'
expected=$(printf '%s\n' "cwd=$(windows_path "$target")" arg=Index arg=/M arg=/R arg=/L arg=/C end)
for _ in $(seq 100); do [ -s "$work/generator.txt" ] && break; sleep 0.05; done
[ "$(tr -d '\r' <"$work/generator.txt")" = "$expected" ] ||
  fail "generator got: $(cat "$work/generator.txt")"
answer_dialog Return
wait_log '^dialog 確認 対象フォルダを開きますか？'
answer_dialog n
wait_log '^answer 確認 no'

# The ? button shows the help file, beside the program, in our own window.
click 439 10
wait_log '^help .*\\Rukt\.hlp$'
for _ in $(seq 200); do
  help=$(xdotool search --onlyvisible --name '^RUK Tolvane ヘルプ$' 2>/dev/null | head -1 || true)
  [ -n "$help" ] && break
  sleep 0.05
done
[ -n "$help" ] || fail "no help window"

# Exit saves the settings, thumbnails off, and ends the program.
click 415 260
wait_log '^closed'
wait_exit || fail "exit code $?"
[ -f "$start/RUKT.CFG" ] || fail "no RUKT.CFG"
[ "$(stat -c %s "$start/RUKT.CFG")" -eq 48 ] || fail "RUKT.CFG is not 48 bytes"
bytes=$(od -An -tx1 -v "$start/RUKT.CFG" | tr -d ' \n')
[ "${bytes:38:2}" = "00" ] || fail "thumbnails off not saved: $bytes"
echo "PASS windows_window"
