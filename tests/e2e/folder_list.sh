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
# Rows: "/", each folder down to the start folder, then its subfolders.
depth=$(tr -cd '/' <<<"$start" | wc -c)
row_y() { echo $((36 + 1 + $1 * 16 + 8)); }
click 60 "$(row_y $((depth + 1)))"  # alpha
click 336 260                        # Start
wait_log '^dialog RUK Tolvane Index '
answer_dialog Return
wait_log '^dialog 確認'
answer_dialog n
for _ in $(seq 100); do [ -s "$work/generator.txt" ] && break; sleep 0.05; done
[ "$(head -1 "$work/generator.txt")" = "$start/alpha" ] || fail "generator ran in $(head -1 "$work/generator.txt")"

# Double-click on a subfolder row of alpha's parent: beta is now below alpha's own row.
click 60 "$(row_y $((depth)))"        # back to the start folder
xdotool mousemove --window "$main_window" 300 150  # so the next press starts a new click
xdotool mousemove --window "$main_window" 60 "$(row_y $((depth + 2)))" click --repeat 2 --delay 80 1
for _ in $(seq 100); do [ -s "$work/opened.txt" ] && break; sleep 0.05; done
[ "$(cat "$work/opened.txt")" = "$start/beta" ] || fail "file browser opened '$(cat "$work/opened.txt")'"

# The icon's place: Panel1 starts at y 278; the icon lies at 5..36 inside it.
xdotool mousemove --window "$main_window" 200 300
xdotool mousemove --window "$main_window" 20 293
click 20 293
click 415 260  # Exit
wait_exit || fail "exit code $?"
auto_open=$(od -An -tx1 -j 35 -N 1 "$start/RUKT.CFG" | tr -d ' ')
[ "$auto_open" = "01" ] || fail "AutoOpen saved as $auto_open"
# The help window (it may cover the main window, so it comes last): F1 opens it as the
# button does, and its close button hides it.
start_app "$start"
key_main F1
wait_log '^help .*Rukt\.hlp'
wait_log '^shown RUK Tolvane ヘルプ'
help_window=
for _ in $(seq 100); do
  help_window=$(dialog_window || true)
  [ -n "$help_window" ] && break
  sleep 0.05
done
[ -n "$help_window" ] || fail "no help window"
xdotool mousemove --window "$help_window" 474 440 click 1
for _ in $(seq 100); do
  [ -z "$(dialog_window || true)" ] && break
  sleep 0.05
done
[ -z "$(dialog_window || true)" ] || fail "the close button left the help open"
click 439 10
wait_count '^help .*Rukt\.hlp' 2
for _ in $(seq 100); do
  [ -n "$(dialog_window || true)" ] && break
  sleep 0.05
done
[ -n "$(dialog_window || true)" ] || fail "the help button did not show the help again"
import -window "$(dialog_window)" "${RUKT_SHOT:-$work/help.png}"
echo "PASS folder_list"
