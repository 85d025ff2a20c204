# What the checks of both windows share (lib.sh for the Linux one, windows_lib.sh for the
# Windows one under Wine): a real window under Xvfb, driven by xdotool and synchronised on the
# program's own event log (RUKT_EVENT_LOG), never on sleeps. Controls are clicked by name, at
# the places the window logs at its first draw; the generator stand-ins keep one record.
set -euo pipefail

if [ -z "${DISPLAY:-}" ]; then
  echo "SKIP: no display (run under xvfb-run)"
  exit 0
fi

work=$(mktemp -d)
export RUKT_EVENT_LOG=$work/events.log
: >"$RUKT_EVENT_LOG"
app_pid=
main_window=
# How long a wait for the log lasts by default, in seconds.
: "${log_wait:=20}"
# The client area's width in layout pixels: places and clicks scale by the logged width over it.
layout_width=450

cleanup() {
  if [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null; then kill "$app_pid" 2>/dev/null || true; fi
  if declare -F cleanup_system >/dev/null; then cleanup_system; fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  echo "--- event log"
  cat "$RUKT_EVENT_LOG" || true
  exit 1
}

# ---- The event log

# wait_log REGEX [SECONDS]: waits until a line of the event log matches.
wait_log() {
  local pattern=$1 limit=${2:-$log_wait} i
  for ((i = 0; i < limit * 20; i++)); do
    grep -qE -- "$pattern" "$RUKT_EVENT_LOG" && return 0
    sleep 0.05
  done
  fail "no event matching '$pattern'"
}

# count_log REGEX: how many lines match so far.
count_log() { grep -cE -- "$1" "$RUKT_EVENT_LOG" || true; }

# wait_count REGEX N [SECONDS]: waits until N lines match.
wait_count() {
  local pattern=$1 n=$2 limit=${3:-$log_wait} i
  for ((i = 0; i < limit * 20; i++)); do
    [ "$(count_log "$pattern")" -ge "$n" ] && return 0
    sleep 0.05
  done
  fail "fewer than $n events matching '$pattern'"
}

# line_of REGEX: the number of the first line that matches; empty when none does.
line_of() { grep -nE -- "$1" "$RUKT_EVENT_LOG" | head -1 | cut -d: -f1; }

# expect_order FIRST THEN WHAT: the first line matching FIRST comes before the first matching
# THEN, both there; a check that something did not come too early, proved by what came after.
expect_order() {
  local first then
  first=$(line_of "$1")
  then=$(line_of "$2")
  [ -n "$first" ] && [ -n "$then" ] && [ "$first" -lt "$then" ] || fail "$3"
}

# ---- Controls by name

# The places the window logged at its first draw, kept apart: a check may empty the log.
places=$work/places

# place NAME: "LEFT TOP WIDTH HEIGHT" of a control of the main window, in window pixels, as
# the window logged it at its first draw.
place() {
  awk -v name="$1" '$1 == "place" && $2 == name { print $3, $4, $5, $6; found = 1; exit }
                    END { exit !found }' "$places"
}

# scaled N: N layout pixels in window pixels.
scaled() {
  local width
  width=$(awk '$1 == "client" { split($2, size, "x"); print size[1]; exit }' "$places")
  echo $(((2 * $1 * width + layout_width) / (2 * layout_width)))
}

# point_of NAME [X Y]: the window point of a control, its middle or X, Y layout pixels in from
# its top-left corner; nothing when the window logged no place of it.
point_of() {
  local left top width height
  read -r left top width height < <(place "$1") || return 0
  if [ $# -ge 3 ]; then
    echo "$((left + $(scaled "$2"))) $((top + $(scaled "$3")))"
  else
    echo "$((left + width / 2)) $((top + height / 2))"
  fi
}

# click X Y: a left click at window coordinates of the main window.
click() {
  xdotool mousemove --window "$main_window" "$1" "$2" click 1
}

# click_control NAME [X Y]: a left click on a control of the main window (see point_of).
click_control() {
  local x y
  read -r x y < <(point_of "$@") || fail "no place of $1 in the event log"
  click "$x" "$y"
}

# pointer_to NAME [X Y]: the pointer on a control of the main window, without a click.
pointer_to() {
  local x y
  read -r x y < <(point_of "$@") || fail "no place of $1 in the event log"
  xdotool mousemove --window "$main_window" "$x" "$y"
}

# click_in ID WINDOW:NAME: a left click in the middle of a control of another window (help:Close,
# progress:Cancel, dialog:Button1, ...) with the id ID, at the place that window logged last.
click_in() {
  local left top width height
  wait_log "^place $2 "
  read -r left top width height < <(grep -E "^place $2 " "$RUKT_EVENT_LOG" | tail -1 | cut -d' ' -f3-) ||
    fail "no place of $2 in the event log"
  xdotool mousemove --window "$1" $((left + width / 2)) $((top + height / 2)) click 1
}

# window_size ID: a window's size as WIDTHxHEIGHT.
window_size() { xwininfo -id "$1" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w "x" h}'; }

# The main window, found by its title once it is drawn, and its controls' places.
find_main_window() {
  main_window=$(xdotool search --name '^RUK Tolvane Ver\. 1\.03J$' | head -1)
  [ -n "$main_window" ] || fail "main window not found"
  grep -E '^(place|client) ' "$RUKT_EVENT_LOG" >"$places" || fail "the window logged no places"
}

# ---- Dialogs and the end

# The newest mapped window of the program other than the main window (a dialog); empty when
# there is none.
dialog_window() {
  xdotool search --onlyvisible --class rukt 2>/dev/null | grep -vx "${main_window:-none}" |
    tail -1 || true
}

# The dialog whose line the log holds: the line comes just before the box maps, so the box is
# waited for.
wait_dialog_window() {
  local i id
  for ((i = 0; i < 200; i++)); do
    id=$(dialog_window)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.05
  done
}

# answer_dialog KEY: the open dialog gets KEY (Return, Escape, y, n).
answer_dialog() {
  local id
  id=$(wait_dialog_window)
  [ -n "$id" ] || fail "no dialog window"
  xdotool mousemove --window "$id" 5 5
  xdotool windowfocus "$id" 2>/dev/null || true
  xdotool key "$1"
}

# start_declining: Start in a window just started, its parameter line acknowledged and No
# to opening the folder, so that only the run follows in the log.
start_declining() {
  click_control Start
  wait_log '^dialog RUK Tolvane Index '
  answer_dialog Return
  wait_log '^dialog 確認'
  answer_dialog n
  wait_log '^answer 確認 no'
}

# wait_exit: waits for the program to end, returns its exit code.
wait_exit() {
  local rc=0
  wait "$app_pid" || rc=$?
  app_pid=
  return $rc
}

# ---- The generator stand-ins' record: per run "cwd=FOLDER", "arg=ARGUMENT" for each
# argument as the program got it, and "end", in UTF-8.

# make_script_generator FOLDER RECORD: a Linux stand-in in FOLDER that records in RECORD and
# ends as a run that succeeded tells the window it did.
make_script_generator() {
  local folder=$1 record=$2
  cat >"$folder/ruk.exe" <<STUB
#!/bin/sh
{ printf 'cwd=%s\n' "\$(pwd)"; for a in "\$@"; do printf 'arg=%s\n' "\$a"; done; echo end; } >>"$record"
[ -n "\${RUKT_CHANNEL:-}" ] && echo 'end 0' >&"\$RUKT_CHANNEL"
exit 0
STUB
  chmod +x "$folder/ruk.exe"
}

# record_of RECORD: the record as written, line ends aside.
record_of() { tr -d '\r' <"$1" 2>/dev/null || true; }

# wait_runs RECORD N: waits until the stand-in has recorded N runs in RECORD.
wait_runs() {
  local i
  for ((i = 0; i < 200; i++)); do
    [ "$(record_of "$1" | grep -c '^end$' || true)" -ge "$2" ] && return 0
    sleep 0.05
  done
  fail "fewer than $2 runs of the generator in $1: $(record_of "$1")"
}

# run_folder RECORD [N]: the folder the Nth run (the first by default) ran in.
run_folder() { record_of "$1" | sed -n 's/^cwd=//p' | sed -n "${2:-1}p"; }

# wait_lines FILE N: waits until FILE holds N lines (a stand-in's record).
wait_lines() {
  local i
  for ((i = 0; i < 200; i++)); do
    [ "$(wc -l <"$1" 2>/dev/null || echo 0)" -ge "$2" ] && return 0
    sleep 0.05
  done
  fail "fewer than $2 lines in $1: $(cat "$1" 2>/dev/null || true)"
}
