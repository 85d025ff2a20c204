#!/usr/bin/env bash
# The real window on a desktop that asks for 144 DPI (Xft.dpi in the server's resources):
# the client area, every place and the pointer scale by 1.5. The window logs the scaled
# places, and clicks there reach CheckBox5, CheckBox3, RadioGroup3's third item and Start; a
# pointer over the hidden icon's scaled place is over it in layout pixels too. The resource
# belongs to the server, so the check sets it on a server of its own. The help window scales alike.
if [ -z "${RUKT_OWN_SERVER:-}" ]; then
  RUKT_OWN_SERVER=1 exec xvfb-run -a -s "-screen 0 1024x768x24 -noreset" bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh"
xrdb -nocpp -merge <<<"Xft.dpi: 144"
# Xft.dpi wins over GDK_SCALE; the two are never multiplied.
export GDK_SCALE=2

start=$work/start
mkdir -p "$start/alpha" "$start/beta"
make_stub_generator "$start" "$work/generator.txt"
start_app "$start"

geometry=$(window_size "$main_window")
[ "$geometry" = "675x479" ] || fail "client area is $geometry"
check_fixed_size 675 479

pixel() { import -window "$main_window" "$work/shot.png" && convert "$work/shot.png" -format "%[pixel:p{$1,$2}]" info:; }
# Label2's black corner at (64, 0) and GroupBox5's frame corner at (303, 243), scaled.
[ "$(pixel 96 0)" = "srgb(0,0,0)" ] || fail "Label2 is not black at its scaled corner"
[ "$(pixel 455 365)" = "srgb(0,0,0)" ] || fail "no frame corner at the scaled (303, 243)"
# Start at (304, 248), 65 x 25, its edges scaled.
[ "$(place Start)" = "456 372 98 38" ] || fail "Start is logged at $(place Start)"

read -r icon_x icon_y < <(point_of Icon1)
[ "$icon_x $icon_y" = "32 449" ] || fail "the icon's middle is logged at $icon_x $icon_y"
icon_shown() { [ "$(pixel "$icon_x" "$icon_y")" != "srgb(192,192,192)" ]; }
icon_shown && fail "the icon is shown at start"
pointer_to Icon1
for ((i = 0; i < 100; i++)); do icon_shown && break; sleep 0.05; done
icon_shown || fail "the pointer over the scaled icon does not show it"
pointer_to Start

# A folder row at its scaled place (rows of 16 layout pixels from 1): alpha runs the pages.
depth=$(tr -cd '/' <<<"$start" | wc -c)
click_control DirectoryListBox1 60 $((1 + (depth + 1) * 16 + 8))
click_control CheckBox5         # add image information
click_control CheckBox3         # thumbnails off
click_control 'RadioGroup3[2]'  # image files only
click_control Start
wait_log '^dialog RUK Tolvane Index GRA /M /R /L /C /I $'
answer_dialog Return
wait_log '^dialog 確認'
answer_dialog n
wait_runs "$work/generator.txt" 1
[ "$(run_folder "$work/generator.txt")" = "$start/alpha" ] || fail "generator ran in $(run_folder "$work/generator.txt")"
# The help window is laid out as at 96 DPI and scaled: its size, its scroll bar 24 pixels
# wide (its up arrow's face 22 pixels in from the right), its heading's font, its close button.
click_control BitBtn1
wait_log '^shown RUK Tolvane ヘルプ'
help_window=$(dialog_window)
[ -n "$help_window" ] || fail "no help window"
geometry=$(window_size "$help_window")
[ "$geometry" = "780x690" ] || fail "help window is $geometry"
import -window "$help_window" "$work/help.png"
face=$(convert "$work/help.png" -format "%[pixel:p{746,20}]" info:)
[ "$face" = "srgb(192,192,192)" ] || fail "no scaled scroll bar at (746, 20): $face"
heading=$(convert "$work/help.png" -crop 400x45+20+25 +repage -fuzz 10% -trim -format "%h" info:)
[ "$heading" -ge 24 ] || fail "the help's heading is $heading pixels high, not scaled"
[ "$(grep "^place help:Close " "$RUKT_EVENT_LOG" | tail -1)" = "place help:Close 656 644 112 34" ] ||
  fail "the scaled close button is logged at $(grep "^place help:Close " "$RUKT_EVENT_LOG")"
click_in "$help_window" help:Close
for _ in $(seq 100); do [ -z "$(dialog_window || true)" ] && break; sleep 0.05; done
[ -z "$(dialog_window || true)" ] || fail "the scaled close button left the help open"

click_control OK  # Exit
wait_exit || fail "exit code $?"

# Without Xft.dpi, GDK_SCALE alone: twice the size, Exit at twice its place.
xrdb -remove
start_app "$start"
geometry=$(window_size "$main_window")
[ "$geometry" = "900x638" ] || fail "client area with GDK_SCALE=2 is $geometry"
[ "$(place OK)" = "766 496 130 50" ] || fail "OK is logged at $(place OK) with GDK_SCALE=2"
click_control OK  # Exit
wait_exit || fail "exit code $?"
echo "PASS window_scale"
