#!/bin/bash
# Real-window checks of the renderer on fltk_demo under the X server in DISPLAY. Every step
# waits for the line the program writes to its event log; nothing waits on a timer.
#
# Usage: demo_window_test.sh FLTK_DEMO HELP_FILE
set -u
# xprop prints a UTF-8 title as octal escapes unless the locale is UTF-8; not the caller's.
export LC_ALL=C.UTF-8
demo=$1
help_file=$2

if [ -z "${DISPLAY:-}" ]; then
  echo "skipped: DISPLAY is not set (run the suite inside xvfb-run)"
  exit 77
fi
for tool in xdotool xwininfo xprop import convert; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed"
    exit 77
  fi
done

work=$(mktemp -d)
log=$work/events.log
: >"$log"
RUKT_EVENT_LOG=$log "$demo" "$help_file" >"$work/output" 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Lines of the log already consumed; wait_next looks only beyond them.
mark=0
wait_next() {
  local pattern=$1 deadline=$((SECONDS + 20)) found
  while true; do
    found=$(tail -n "+$((mark + 1))" "$log" | grep -n -m1 -F -- "$pattern" | cut -d: -f1)
    if [ -n "$found" ]; then
      mark=$((mark + found))
      return 0
    fi
    if ! kill -0 "$pid" 2>/dev/null && ! tail -n "+$((mark + 1))" "$log" | grep -q -F -- "$pattern"; then
      fail "program ended before '$pattern'"
      cat "$work/output"
      exit 1
    fi
    if [ $SECONDS -ge $deadline ]; then
      fail "no '$pattern' in the event log"
      cat "$log"
      exit 1
    fi
    sleep 0.02  # polling interval of the log, not a synchronisation
  done
}

click() { xdotool mousemove --window "$wid" "$1" "$2" click 1; }

shot=$work/shot.png
screenshot() { import -window root "$shot"; }
# The colour at window coordinates, as "r,g,b".
pixel() {
  local x=$((win_x + $1)) y=$((win_y + $2))
  convert "$shot" -format "%[fx:int(255*p{$x,$y}.r+.5)],%[fx:int(255*p{$x,$y}.g+.5)],%[fx:int(255*p{$x,$y}.b+.5)]" info:
}
expect_pixel() {
  local what=$1 x=$2 y=$3 want=$4 got
  got=$(pixel "$x" "$y")
  [ "$got" = "$want" ] || fail "$what at $x,$y is $got, expected $want"
}

black=0,0,0
white=255,255,255

wait_next "drawn"
wid=$(xdotool search --name '^RUKT demo$' | head -n1)
[ -n "$wid" ] || { fail "no window titled 'RUKT demo'"; exit 1; }

# The window: client area, fixed size, class, title, icon.
info=$(xwininfo -id "$wid")
win_x=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
win_y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
grep -q "Width: 450$" <<<"$info" || fail "client width is not 450"
grep -q "Height: 319$" <<<"$info" || fail "client height is not 319"
hints=$(xprop -id "$wid" WM_NORMAL_HINTS)
grep -q "minimum size: 450 by 319" <<<"$hints" || fail "no minimum size 450x319: $hints"
grep -q "maximum size: 450 by 319" <<<"$hints" || fail "no maximum size 450x319: $hints"
xprop -id "$wid" WM_CLASS | grep -q '"rukt"' || fail "X class is not rukt"
xprop -id "$wid" _NET_WM_NAME | grep -q '= "RUKT demo"' || fail "_NET_WM_NAME is not set"
xprop -id "$wid" _NET_WM_ICON | grep -q 'Icon (32 x 32)' || fail "no 32x32 _NET_WM_ICON"

# Places a misplaced control would show.
screenshot
expect_pixel "Label2's black background" 64 0 "$black"
expect_pixel "RadioGroup3's top-left frame corner" 303 22 "$black"
expect_pixel "GroupBox3's bottom-left frame corner" 303 206 "$black"
expect_pixel "GroupBox5's bottom-right frame corner" 447 243 "$black"
expect_pixel "GroupBox3's top line beside CheckBox3" 370 140 "$black"
expect_pixel "CheckBox3's box, unticked" 315 142 "$white"
expect_pixel "RadioGroup3's third item, unselected" 316 63 "$white"
expect_pixel "RadioGroup3's first item, selected" 316 35 "$black"

# Clicks reach the model, and the views show what it holds.
click 330 140
wait_next "state CheckBox3=1"
wait_next "redrawn RUKT demo"
click 340 64
wait_next "state RadioGroup3=2"
wait_next "redrawn RUKT demo"
screenshot
expect_pixel "CheckBox3's tick" 315 142 "$black"
expect_pixel "RadioGroup3's third item, selected" 316 63 "$black"
expect_pixel "RadioGroup3's first item, unselected" 316 35 "$white"

# Keys go through the form: Space toggles the focused box, Tab skips the disabled one.
xdotool windowfocus "$wid"
click 185 141
wait_next "state CheckBox1=1"
xdotool key space
wait_next "state CheckBox1=0"
xdotool key Tab space
wait_next "state CheckBox8=1"

# Esc leaves the main window open: the next click is still handled by it.
xdotool key Escape
click 330 140
wait_next "state CheckBox3=0"
grep -q "^closed" "$log" && fail "Esc closed the main window"
xwininfo -id "$wid" >/dev/null 2>&1 || fail "the main window is gone after Esc"

# A question: Esc answers No, Y answers Yes.
for key_answer in "Escape no 1" "y yes 0"; do
  read -r key answer code <<<"$key_answer"
  click 336 260
  wait_next "dialog 警告 同名のファイルがあるかもしれません。それでも実行しますか？"
  wait_next "shown 警告"
  # The other visible window of the program is the dialog.
  dialog=$(xdotool search --onlyvisible --class '^rukt$' | grep -v -x "$wid" | head -n1)
  [ -n "$dialog" ] || { fail "no dialog window"; break; }
  xprop -id "$dialog" _NET_WM_NAME | grep -q '= "警告"' || fail "dialog title is not 警告"
  xprop -id "$dialog" WM_CLASS | grep -q '"rukt"' || fail "dialog X class is not rukt"
  xdotool windowfocus "$dialog"
  xdotool key "$key"
  wait_next "answer 警告 $answer"
  wait_next "state Ask=$code"
done

# The help window opens with the help file.
click 439 10
wait_next "help $help_file"
wait_next "shown RUK Tolvane ヘルプ"

# The Exit button closes the window and the program ends normally.
xdotool windowraise "$wid"  # the help window lies over it
click 415 260
wait_next "closed"
wait "$pid"
status=$?
[ "$status" -eq 0 ] || fail "the demo ended with status $status"
trap 'rm -rf "$work"' EXIT

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all window checks passed"
