#!/usr/bin/env bash
# With no folder on the command line the folder list chooses where the generator runs;
# a double-click opens the folder in the file browser; the help button opens the help;
# the hidden icon's place in the panel turns the automatic opening on, and Exit keeps it.
source "$(dirname "$0")/lib.sh"

start=$work/start
mkdir -p "$start/alpha" "$start/beta"
make_stub_generator "$start" "$work/generator.txt"
make_stub_xdg_open "$work/opened.txt"

start_app "$start"
# Rows: "/", each folder down to the start folder, then its subfolders; 16 layout pixels
# each below the list's top line.
depth=$(tr -cd '/' <<<"$start" | wc -c)
row() { echo 60 $((1 + $1 * 16 + 8)); }
click_control DirectoryListBox1 $(row $((depth + 1)))  # alpha
click_control Start
wait_log '^dialog RUK Tolvane Index '
answer_dialog Return
wait_log '^dialog 確認'
answer_dialog n
wait_runs "$work/generator.txt" 1
[ "$(run_folder "$work/generator.txt")" = "$start/alpha" ] || fail "generator ran in $(run_folder "$work/generator.txt")"

# Double-click on a subfolder row of alpha's parent: beta is now below alpha's own row.
click_control DirectoryListBox1 $(row $((depth)))  # back to the start folder
pointer_to Start  # so the next press starts a new click
pointer_to DirectoryListBox1 $(row $((depth + 2)))
xdotool click --repeat 2 --delay 80 1
wait_lines "$work/opened.txt" 1
[ "$(cat "$work/opened.txt")" = "$start/beta" ] || fail "file browser opened '$(cat "$work/opened.txt")'"

# The icon's place in Panel1: the pointer there shows it, a click turns the automatic
# opening on.
pointer_to Start
pointer_to Icon1
click_control Icon1
click_control OK  # Exit
wait_exit || fail "exit code $?"
auto_open=$(od -An -tx1 -j 35 -N 1 "$start/RUKT.CFG" | tr -d ' ')
[ "$auto_open" = "01" ] || fail "AutoOpen saved as $auto_open"
# The help window (it may cover the main window, so it comes last): F1 opens it as the
# button does, and its close button hides it.
start_app "$start"
key_main F1
wait_log '^help .*Rukt\.hlp'
wait_log '^shown RUK Tolvane ヘルプ'
help_window=$(wait_dialog_window)
[ -n "$help_window" ] || fail "no help window"
click_in "$help_window" help:Close
for _ in $(seq 100); do
  [ -z "$(dialog_window)" ] && break
  sleep 0.05
done
[ -z "$(dialog_window)" ] || fail "the close button left the help open"
click_control BitBtn1
wait_count '^help .*Rukt\.hlp' 2
[ -n "$(wait_dialog_window)" ] || fail "the help button did not show the help again"
import -window "$(dialog_window)" "${RUKT_SHOT:-$work/help.png}"
echo "PASS folder_list"
