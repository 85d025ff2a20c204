# Helpers for the end-to-end checks: a real window under Xvfb, driven by xdotool and
# synchronised on the program's own event log (RUKT_EVENT_LOG), never on sleeps.
set -euo pipefail
# Window titles and Japanese names are read as UTF-8 whatever the caller's locale.
export LC_ALL=C.UTF-8

if [ -z "${DISPLAY:-}" ]; then
  echo "SKIP: no display (run under xvfb-run)"
  exit 0
fi

RUKT_BIN=${RUKT_BIN:?the folder holding rukt and ruk.exe}
work=$(mktemp -d)
export RUKT_EVENT_LOG=$work/events.log
# The window keeps a compose cache under the user's cache folder; not the real one here.
export XDG_CACHE_HOME=$work/cache
# Nor the real state folder, where a Start keeps its folder for the next menu start.
export XDG_STATE_HOME=$work/state
: >"$RUKT_EVENT_LOG"
app_pid=
main_window=

cleanup() {
  if [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null; then kill "$app_pid" 2>/dev/null || true; fi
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
  local pattern=$1 limit=${2:-20} i
  for ((i = 0; i < limit * 20; i++)); do
    grep -qE -- "$pattern" "$RUKT_EVENT_LOG" && return 0
    sleep 0.05
  done
  fail "no event matching '$pattern'"
}

# count_log REGEX: how many lines match so far.
count_log() { grep -cE -- "$1" "$RUKT_EVENT_LOG" || true; }

# wait_count REGEX N: waits until N lines match.
wait_count() {
  local pattern=$1 n=$2 i
  for ((i = 0; i < 400; i++)); do
    [ "$(count_log "$pattern")" -ge "$n" ] && return 0
    sleep 0.05
  done
  fail "fewer than $n events matching '$pattern'"
}

# start_app START_FOLDER [ARGS...]: starts the window program in its start folder.
start_app() {
  local start=$1
  shift
  start_program "$start" "$RUKT_BIN/rukt" "$@"
}

# start_program FOLDER PROGRAM [ARGS...]: starts PROGRAM in FOLDER and waits for its window.
start_program() {
  local folder=$1 program=$2
  shift 2
  : >"$RUKT_EVENT_LOG"
  (cd "$folder" && exec "$program" "$@") >"$work/app.out" 2>&1 &
  app_pid=$!
  wait_log '^drawn'
  main_window=$(xdotool search --name '^RUK Tolvane Ver\. 1\.03J$' | head -1)
  [ -n "$main_window" ] || fail "main window not found"
}

# The newest mapped window of the program other than the main window (a dialog).
dialog_window() {
  xdotool search --onlyvisible --class rukt 2>/dev/null | grep -vx "$main_window" | tail -1
}

# click X Y: a left click at client coordinates of the main window.
click() {
  xdotool mousemove --window "$main_window" "$1" "$2" click 1
}

# key_main KEY...: keys to the main window.
key_main() {
  xdotool windowfocus "$main_window" 2>/dev/null || true
  xdotool mousemove --window "$main_window" 5 300
  xdotool key "$@"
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

# wait_exit: waits for the program to end, returns its exit code.
wait_exit() {
  local rc=0
  wait "$app_pid" || rc=$?
  app_pid=
  return $rc
}

# A stub generator that records its working folder and arguments, and ends as a run that
# succeeded tells the window it did.
make_stub_generator() {
  local folder=$1 record=$2
  cat >"$folder/ruk.exe" <<STUB
#!/bin/sh
{ pwd; for a in "\$@"; do printf '%s\n' "\$a"; done; echo end; } >>"$record"
[ -n "\${RUKT_CHANNEL:-}" ] && echo 'end 0' >&"\$RUKT_CHANNEL"
exit 0
STUB
  chmod +x "$folder/ruk.exe"
}

# A stub xdg-open early on PATH that records what would be opened.
make_stub_xdg_open() {
  local record=$1
  mkdir -p "$work/stubs"
  cat >"$work/stubs/xdg-open" <<STUB
#!/bin/sh
printf '%s\n' "\$@" >>"$record"
STUB
  chmod +x "$work/stubs/xdg-open"
  export PATH="$work/stubs:$PATH"
}
