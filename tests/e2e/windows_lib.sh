# Helpers for the checks of the Windows window under Wine: a real window under Xvfb, driven
# by xdotool and synchronised on the program's own event log (RUKT_EVENT_LOG), never on
# sleeps. With no window manager, a Wine window's X window is its client area.
set -euo pipefail

if [ -z "${DISPLAY:-}" ]; then
  echo "SKIP: no display (run under xvfb-run)"
  exit 0
fi

RUKT_BIN=${RUKT_BIN:?the folder holding rukt.exe}
WINEPREFIX=${WINEPREFIX:?the Wine prefix to run in}
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml= LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
work=$(mktemp -d)
export RUKT_EVENT_LOG=$work/events.log
: >"$RUKT_EVENT_LOG"
app_pid=
main_window=

cleanup() {
  if [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null; then kill "$app_pid" 2>/dev/null || true; fi
  wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  echo "--- event log"
  cat "$RUKT_EVENT_LOG" || true
  exit 1
}

# wait_log REGEX [SECONDS]: waits until a line of the event log matches.
wait_log() {
  local pattern=$1 limit=${2:-40} i
  for ((i = 0; i < limit * 20; i++)); do
    grep -qE -- "$pattern" "$RUKT_EVENT_LOG" && return 0
    sleep 0.05
  done
  fail "no event matching '$pattern'"
}

count_log() { grep -cE -- "$1" "$RUKT_EVENT_LOG" || true; }

# wait_count REGEX N [SECONDS]: waits until N lines of the event log match.
wait_count() {
  local pattern=$1 n=$2 limit=${3:-40} i
  for ((i = 0; i < limit * 20; i++)); do
    [ "$(count_log "$pattern")" -ge "$n" ] && return 0
    sleep 0.05
  done
  fail "fewer than $n events matching '$pattern'"
}

# The Windows form of a path under /: Wine's Z: drive.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

# start_app START_FOLDER [ARGS...]: starts rukt.exe in its start folder; returns once the
# window is drawn or a dialog came first.
start_app() {
  local start=$1
  shift
  : >"$RUKT_EVENT_LOG"
  (cd "$start" && exec wine "$RUKT_BIN/rukt.exe" "$@") >"$work/app.out" 2>&1 &
  app_pid=$!
  wait_log '^(drawn|dialog)'
  main_window=
  if grep -q '^drawn' "$RUKT_EVENT_LOG"; then
    main_window=$(xdotool search --name '^RUK Tolvane Ver\. 1\.03J$' | head -1)
    [ -n "$main_window" ] || fail "main window not found"
  fi
}

# The newest mapped window of the program other than the main window (a dialog). The log
# line comes just before the dialog maps, so it is waited for.
dialog_window() {
  local i id
  for ((i = 0; i < 200; i++)); do
    id=$(xdotool search --onlyvisible --class 'rukt' 2>/dev/null | grep -vx "${main_window:-none}" |
         tail -1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.05
  done
}

# click X Y: a left click at client coordinates of the main window.
click() {
  xdotool mousemove --window "$main_window" "$1" "$2" click 1
}

# answer_dialog KEY: the open dialog gets KEY (Return, Escape, y, n).
answer_dialog() {
  local id
  id=$(dialog_window)
  [ -n "$id" ] || fail "no dialog window"
  xdotool mousemove --window "$id" 5 5
  xdotool windowfocus "$id" 2>/dev/null || true
  xdotool key "$1"
}

# stop_icon_shown: whether the open dialog shows the system's stop icon, told by its red,
# which nothing else in a message box has. It waits for the box to be painted: its text and
# button are dark, the stop icon's red comes with them or shortly after.
stop_icon_shown() {
  local id i dark=0 red
  id=$(dialog_window)
  [ -n "$id" ] || fail "no dialog window"
  for ((i = 0; i < 100; i++)); do
    read -r dark red < <(import -window "$id" -depth 8 rgb:- 2>/dev/null | od -An -tu1 -v -w3 |
      awk '$1 < 64 && $2 < 64 && $3 < 64 { dark++ } $1 >= 192 && $2 < 96 && $3 < 96 { red++ }
           END { print dark + 0, red + 0 }') || true
    [ "${red:-0}" -ge 20 ] && return 0
    # Once painted, a box without the icon stays without it.
    [ "${dark:-0}" -ge 20 ] && [ "$i" -ge 20 ] && return 1
    sleep 0.05
  done
  return 1
}

# wait_exit: waits for the program to end, returns its exit code.
wait_exit() {
  local rc=0
  wait "$app_pid" || rc=$?
  app_pid=
  return $rc
}

# A stub generator (RUKT_RECORDER, a Windows program) that records its working folder and
# arguments in RECORD.
make_stub_generator() {
  local folder=$1 record=$2
  cp "${RUKT_RECORDER:?the launch recorder}" "$folder/ruk.exe"
  RUKT_RECORD_TO=$(windows_path "$record")
  export RUKT_RECORD_TO
}

# wait_runs RECORD N: waits until the stub generator has recorded N runs in RECORD.
wait_runs() {
  local i
  for ((i = 0; i < 200; i++)); do
    [ "$(grep -c '^end' "$1" 2>/dev/null || true)" -ge "$2" ] && return 0
    sleep 0.05
  done
  fail "fewer than $2 runs of the generator in $1"
}

# key_main KEY...: keys to the main window, which a click into Edit1 (the page name) makes
# the active one first: with no window manager only a control that takes the focus does.
key_main() {
  xdotool mousemove --window "$main_window" 230 37 click 1
  xdotool key "$@"
}
