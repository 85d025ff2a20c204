#!/usr/bin/env bash
# Japanese typed through an input method server (uim with Anthy over XIM) reaches Edit1,
# although the window opens its input method only after it is drawn.
source "$(dirname "$0")/lib.sh"

for tool in uim-xim localedef xprop; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

# The locale lives in the test's own folder, so the system's locales stay as they are.
mkdir -p "$work/locale"
localedef -i ja_JP -f UTF-8 "$work/locale/ja_JP.UTF-8" >/dev/null 2>&1 || true
[ -d "$work/locale/ja_JP.UTF-8" ] || { echo "SKIP: cannot build the ja_JP.UTF-8 locale"; exit 77; }
export LOCPATH=$work/locale LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 XMODIFIERS=@im=uim

mkdir -p "$work/home"
HOME=$work/home uim-xim --engine=anthy >"$work/uim.out" 2>&1 &
uim_pid=$!
trap 'kill "$uim_pid" 2>/dev/null || true; cleanup' EXIT
for _ in $(seq 100); do
  xprop -root XIM_SERVERS 2>/dev/null | grep -q '@server=uim' && break
  sleep 0.05
done
xprop -root XIM_SERVERS | grep -q '@server=uim' || fail "uim-xim did not start: $(cat "$work/uim.out")"

start=$work/start
mkdir -p "$start"
make_stub_generator "$start" "$work/generator.txt"
start_app "$start"
wait_log '^input method ready$'
click_control Edit1
xdotool key ctrl+a BackSpace
xdotool key shift+space  # Anthy on
xdotool type --delay 40 "ka"
xdotool key Return  # commit the preedit
click_control Start
wait_log '^dialog RUK Tolvane か /P100 '
echo "PASS japanese_input"
