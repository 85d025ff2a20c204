#!/usr/bin/env bash
# The hidden icon in the real window: the pointer at its place shows it, a click turns
# automatic opening on, a second click turns it off and hides the icon, and the move FLTK
# reports after the release does not show it again; a real move of one pixel does.
source "$(dirname "$0")/lib.sh"

start=$work/start
mkdir -p "$start"
make_stub_generator "$start" "$work/generator.txt"
start_app "$start"

# The icon's middle against the face colour of the bare panel.
read -r icon_x icon_y < <(point_of Icon1)
icon_shown() {
  import -window "$main_window" "$work/icon.png"
  [ "$(convert "$work/icon.png" -format "%[pixel:p{$icon_x,$icon_y}]" info:)" != "srgb(192,192,192)" ]
}
# wait_icon shown|hidden: waits until the screen shows that state.
wait_icon() {
  local i
  for ((i = 0; i < 100; i++)); do
    if icon_shown; then [ "$1" = shown ] && return 0; else [ "$1" = hidden ] && return 0; fi
    sleep 0.05
  done
  fail "the icon is not $1"
}

# CheckBox1 takes the focus, so that a key later ticks it: a line that comes after the
# move FLTK reports after the release.
click_control CheckBox1
wait_log '^changed CheckBox1 0$'
icon_shown && fail "the icon is shown at start"
pointer_to Icon1 15 10
wait_log '^changed Icon1 1$'
wait_icon shown
xdotool click 1  # automatic opening on
# Moves over the shown icon reach the model too, so the place after the click is known.
pointer_to Icon1 19 13
xdotool click 1  # and off: the icon goes
wait_log '^changed Icon1 0$'
wait_icon hidden
xdotool key space
wait_log '^changed CheckBox1 1$'
[ "$(sed -n "$(line_of '^changed Icon1 0$'),\$p" "$RUKT_EVENT_LOG" | grep -c '^changed Icon1 1$')" -eq 0 ] ||
  fail "the move after the release showed the icon again"
wait_icon hidden
xdotool mousemove_relative 1 0
wait_count '^changed Icon1 1$' 2
wait_icon shown

# Exit saves automatic opening off.
click_control OK
wait_log '^closed'
wait_exit || fail "exit code $?"
[ "$(od -An -tu1 -j 35 -N 1 "$start/RUKT.CFG" | tr -d ' ')" = 0 ] || fail "AutoOpen was saved on"
echo "PASS hidden_icon"
