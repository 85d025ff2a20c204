#!/usr/bin/env bash
# The real window as users see it: a fixed 450x319 client area, the frames of every box in
# their places, Label2's black background, a tick that appears after a click, and clicks on
# CheckBox3 and RadioGroup3's third item that reach the options. Labels grey by their own
# flag alone: a ring record with split files starts with Label3 and Label10 enabled inside
# the disabled GroupBox3, drawn in black, while the disabled Label4 is grey.
source "$(dirname "$0")/lib.sh"

start=$work/start
mkdir -p "$start"
make_stub_generator "$start" "$work/generator.txt"
start_app "$start"

geometry=$(window_size "$main_window")
[ "$geometry" = "450x319" ] || fail "client area is $geometry"
check_fixed_size 450 319

shot() { import -window "$main_window" "$work/$1.png"; }
pixel() { convert "$work/$1.png" -format "%[pixel:p{$2,$3}]" info:; }
mean() { convert "$work/$1.png" -crop "$2" +repage -colorspace gray -format "%[fx:mean]" info:; }

# The places the window logs are the layout's, in window pixels (the clicks below go by them).
[ "$(place Start)" = "304 248 65 25" ] || fail "Start is logged at $(place Start)"
[ "$(place 'RadioGroup3[2]')" = "311 57 135 14" ] || fail "RadioGroup3's third item is logged at $(place 'RadioGroup3[2]')"

shot created
[ "$(pixel created 64 0)" = "srgb(0,0,0)" ] || fail "Label2 is not black at its corner: $(pixel created 64 0)"
# Bottom-left corner of each box frame: RadioGroup1, RadioGroup2, GroupBox1, RadioGroup3,
# GroupBox2, GroupBox3, GroupBox4, GroupBox5.
for corner in 151,70 151,119 151,166 303,88 303,131 303,206 151,272 303,243; do
  colour=$(pixel created "${corner%,*}" "${corner#*,}")
  [ "$colour" = "srgb(0,0,0)" ] || fail "no frame corner at $corner: $colour"
done

before=$(mean created 13x13+159+250)
click_control CheckBox5  # add image information
wait_log '^changed CheckBox5 1$'
wait_log '^redrawn'
shot ticked
after=$(mean ticked 13x13+159+250)
awk -v a="$after" -v b="$before" 'BEGIN{exit !(a < b - 0.05)}' || fail "no tick drawn ($before -> $after)"

click_control CheckBox3         # thumbnails off
click_control 'RadioGroup3[2]'  # image files only
click_control Start
wait_log '^dialog RUK Tolvane Index GRA /M /R /L /C /I $'
answer_dialog Return
wait_log '^dialog 確認'
answer_dialog n

click_control CheckBox4         # split files
click_control 'RadioGroup1[1]'  # the ring form
click_control OK                # Exit saves the ring form with split files
wait_exit || fail "exit code $?"
start_app "$start"
shot ring
darkest() { convert "$work/ring.png" -crop "$1" +repage -colorspace gray -format "%[fx:minima]" info:; }
for label in Label3:26x12+315+153 Label10:21x12+393+153; do
  awk -v d="$(darkest "${label#*:}")" 'BEGIN{exit !(d < 0.2)}' || fail "${label%%:*} is drawn greyed: $(darkest "${label#*:}")"
done
awk -v d="$(darkest 52x12+208+226)" 'BEGIN{exit !(d > 0.3)}' || fail "Label4 is not greyed"
echo "PASS window_look"
