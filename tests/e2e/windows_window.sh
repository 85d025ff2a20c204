#!/usr/bin/env bash
# The Windows window under Wine: --version and a refused option; the notice when ruk.exe
# is missing; the close box; --menu opening on the pictures folder; the
# error box for a short RUKT.CFG; the client area; CheckBox3 and RadioGroup3 reaching the
# parameter line that Start launches the generator with; the help window; Exit writing
# RUKT.CFG.
source "$(dirname "$0")/windows_lib.sh"

# The options answer on the terminal without a window; an unknown one is refused.
version=$(wine "$RUKT_BIN/rukt.exe" --version 2>/dev/null | tr -d '\r')
[ "$version" = "RUK Tolvane Ver. 1.03J (rukt 1.3.0)" ] || fail "--version printed '$version'"
rc=0
wine "$RUKT_BIN/rukt.exe" --bogus >/dev/null 2>"$work/usage.txt" || rc=$?
[ "$rc" -eq 2 ] || fail "--bogus ended with $rc"
grep -q '^Usage: rukt \[--menu\] \[FOLDER\]' "$work/usage.txt" || fail "no usage line: $(cat "$work/usage.txt")"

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
find_main_window
key_main alt+F4
wait_log '^closed'
wait_exit || fail "exit code $?"

# --menu, the Start-menu entry's, with no folder named: the list opens on the user's
# pictures folder, so Start runs the generator there.
menu=$work/menu
mkdir -p "$menu"
make_stub_generator "$menu" "$work/menu-generator.txt"
pictures="$(wine cmd /c 'echo %USERPROFILE%' 2>/dev/null | tr -d '\r')\Pictures"
# The folder a menu start opens once a run has been started; none has, in this check.
local_app_data=$(winepath -u "$(wine cmd /c 'echo %LOCALAPPDATA%' 2>/dev/null | tr -d '\r')")
last_folder="$local_app_data/RUK Tolvane/last-folder"
rm -f "$last_folder"
unset RUKT_FIRST_FOLDER
start_app "$menu" --menu
[ -n "$main_window" ] || fail "--menu: no main window"
start_declining
wait_runs "$work/menu-generator.txt" 1
ran_in=$(run_folder "$work/menu-generator.txt")
[ "$ran_in" = "$pictures" ] || fail "--menu: the list opened on '$ran_in', not on '$pictures'"
key_main alt+F4
wait_log '^closed'
wait_exit || fail "exit code $?"

target=$work/pics
mkdir -p "$target"

# A RUKT.CFG of 36 bytes, every value unlike the window's created state: the read runs past
# its end, and the stop box comes before the window. The window then shows its created
# state with no target folder, so Start runs the generator in the start folder with the
# created state's line; the file stays as it is until Exit saves that state over the bytes
# that were read, whose slack and AutoOpen stay.
short=$work/short
mkdir -p "$short"
make_stub_generator "$short" "$work/short-generator.txt"
record() { local byte; for byte in "$@"; do printf "\\x$byte"; done; }
record 08 41 62 63 64 65 66 67 68 00  00 01 01 01  02 37 37 78 79  01 \
       04 34 33 32 31 7a 7a  00 01  03 47 52 41 71  01 02 >"$short/RUKT.CFG"
cp "$short/RUKT.CFG" "$work/short.cfg"
start_app "$short" "$(windows_path "$target")"
grep -q '^drawn' "$RUKT_EVENT_LOG" && fail "the window came before the error box"
wait_log '^dialog RUK Tolvane ﾌｧｲﾙの末尾以降を読み込みました\.$'
[ "$(xdotool getwindowname "$(wait_dialog_window)")" = "RUK Tolvane" ] || fail "the error box's caption"
stop_icon_shown || fail "the error box shows no stop icon"
answer_dialog Return
wait_log '^answer RUK Tolvane ok'
wait_log '^drawn'
find_main_window
click_control Start
wait_log '^dialog RUK Tolvane Index /M /R /A2 $'
! stop_icon_shown || fail "the parameter line shows the stop icon"
answer_dialog Return
wait_log '^dialog 確認'
answer_dialog n
wait_log '^answer 確認 no'
wait_runs "$work/short-generator.txt" 1
expected=$(printf '%s\n' "cwd=$(windows_path "$short")" arg=Index arg=/M arg=/R arg=/A2 end)
[ "$(record_of "$work/short-generator.txt")" = "$expected" ] ||
  fail "generator got: $(cat "$work/short-generator.txt")"
cmp "$short/RUKT.CFG" "$work/short.cfg" || fail "RUKT.CFG changed before Exit"
click_control OK  # Exit
wait_log '^closed'
wait_exit || fail "exit code $?"
saved=$(od -An -tx1 -v "$short/RUKT.CFG" | tr -d ' \n')
expected=$(echo 05 49 6e 64 65 78 66 67 68 00  01 00 00 00  01 35 37 78 79  00 \
                03 31 30 30 31 7a 7a  01 00  00 47 52 41 71  00 02  75 00 00 00 \
                02 00 00 00  00 00 00 00 | tr -d ' ')
[ "$saved" = "$expected" ] || fail "saved after a short RUKT.CFG: $saved"

start=$work/start
mkdir -p "$start"
make_stub_generator "$start" "$work/generator.txt"
# A word after the folder that looks like an option is ignored, as every later word is.
start_app "$start" "$(windows_path "$target")" --x
[ -n "$main_window" ] || fail "no main window"
wait_log '^client 450x319$'
geometry=$(xdotool getwindowgeometry "$main_window" | awk '/Geometry/ { print $2 }')
[ "$geometry" = 450x319 ] || fail "client area $geometry"

# CheckBox3 off: the thumbnail options leave the line, and the generator gets it; then
# RadioGroup3's third item (image files only) adds its code to the next line.
click_control CheckBox3
wait_log '^changed CheckBox3 0$'
click_control Start
wait_log '^dialog RUK Tolvane Index /M /R /L /C $'
answer_dialog Return
wait_log '^dialog 確認 対象フォルダを開きますか？'
answer_dialog n
wait_log '^answer 確認 no'
click_control 'RadioGroup3[2]'  # image files only
click_control Start
wait_log '^dialog RUK Tolvane Index GRA /M /R /L /C $'
answer_dialog Return
wait_count '^dialog 確認 ' 2
answer_dialog n
wait_count '^answer 確認 no' 2
wait_runs "$work/generator.txt" 2
expected=$(printf '%s\n' "cwd=$(windows_path "$target")" arg=Index arg=/M arg=/R arg=/L arg=/C end \
           "cwd=$(windows_path "$target")" arg=Index arg=GRA arg=/M arg=/R arg=/L arg=/C end)
[ "$(record_of "$work/generator.txt")" = "$expected" ] ||
  fail "generator got: $(cat "$work/generator.txt")"

# help_shown: waits for the help window to be on screen.
help_shown() {
  local help i
  for ((i = 0; i < 200; i++)); do
    help=$(xdotool search --onlyvisible --name '^RUK Tolvane ヘルプ$' 2>/dev/null | head -1 || true)
    [ -n "$help" ] && return 0
    sleep 0.05
  done
  return 1
}

# The ? button shows the help file, beside the program, in our own window.
click_control BitBtn1
wait_log '^help .*\\Rukt\.hlp$'
help_shown || fail "no help window"

# Exit saves the settings, thumbnails off and image files only, and ends the program.
click_control OK
wait_log '^closed'
wait_exit || fail "exit code $?"
[ -f "$start/RUKT.CFG" ] || fail "no RUKT.CFG"
[ "$(stat -c %s "$start/RUKT.CFG")" -eq 48 ] || fail "RUKT.CFG is not 48 bytes"
bytes=$(od -An -tx1 -v "$start/RUKT.CFG" | tr -d ' \n')
[ "${bytes:38:2}" = "00" ] || fail "thumbnails off not saved: $bytes"
[ "${bytes:58:10}" = "0347524100" ] || fail "file type code not saved: $bytes"
# A folder named with what CP932 cannot hold: shown in the list, entered with a click and run
# in; a menu start then opens it, and the pictures folder once it is gone.
name='Ünïcode 写真 🌸 사진'
mkdir -p "$menu/$name"
make_stub_generator "$menu" "$work/menu-generator.txt"
: >"$work/menu-generator.txt"
start_app "$menu"
depth=$(tr -cd '/' <<<"$menu" | wc -c)
click_control DirectoryListBox1 60 $((1 + (depth + 1) * 16 + 8))  # the row below the start folder
start_declining
wait_runs "$work/menu-generator.txt" 1
ran_in=$(tr -d '\r' <"$work/menu-generator.txt" | sed -n 's/^cwd=//p')
[ "$ran_in" = "$(windows_path "$menu/$name")" ] || fail "the clicked folder ran in '$ran_in'"
[ "$(cat "$last_folder")" = "$(windows_path "$menu/$name")" ] || fail "last folder: $(cat "$last_folder")"
key_main alt+F4
wait_log '^closed'
wait_exit || fail "exit code $?"
for expected in "$(windows_path "$menu/$name")" "$pictures"; do
  : >"$work/menu-generator.txt"
  start_app "$menu" --menu
  start_declining
  wait_runs "$work/menu-generator.txt" 1
  ran_in=$(tr -d '\r' <"$work/menu-generator.txt" | sed -n 's/^cwd=//p')
  [ "$ran_in" = "$expected" ] || fail "--menu opened '$ran_in', not '$expected'"
  key_main alt+F4
  wait_log '^closed'
  wait_exit || fail "exit code $?"
  rm -rf "${menu:?}/$name"
done

# The program in a profile folder named José: it starts there, finds its help beside it and
# saves RUKT.CFG in its start folder.
jose="$work/Users/José/AppData/Local/Programs/RUK Tolvane"
mkdir -p "$jose"
cp "$RUKT_BIN/rukt.exe" "$RUKT_BIN/Rukt.hlp" "$jose/"
make_stub_generator "$jose" "$work/jose-generator.txt"
: >"$RUKT_EVENT_LOG"
(cd "$jose" && exec wine "$jose/rukt.exe") >"$work/app.out" 2>&1 &
app_pid=$!
wait_log '^drawn'
grep -q '^dialog' "$RUKT_EVENT_LOG" && fail "a box at start: $(grep '^dialog' "$RUKT_EVENT_LOG")"
find_main_window
click_control BitBtn1
wait_log '^help .*\\José\\AppData\\Local\\Programs\\RUK Tolvane\\Rukt\.hlp$'
help_shown || fail "no help window under José"
click_control OK  # Exit
wait_log '^closed'
wait_exit || fail "exit code $?"
[ "$(stat -c %s "$jose/RUKT.CFG" 2>/dev/null)" = 48 ] || fail "no RUKT.CFG saved under José"
echo "PASS windows_window"
