# Helpers for the checks of the Linux window; what they share with the Windows ones is in
# common.sh.
# Window titles and Japanese names are read as UTF-8 whatever the caller's locale.
export LC_ALL=C.UTF-8
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

RUKT_BIN=${RUKT_BIN:?the folder holding rukt and ruk.exe}
# The window keeps a compose cache under the user's cache folder; not the real one here.
export XDG_CACHE_HOME=$work/cache
# Nor the real state folder: ruk.exe keeps its thumbnail key there, and a Start the folder
# for the next menu start.
export XDG_STATE_HOME=$work/state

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
  find_main_window
}

# check_fixed_size W H: the main window's size hints hold it at W by H, so it cannot be resized.
check_fixed_size() {
  local hints
  hints=$(xprop -id "$main_window" WM_NORMAL_HINTS)
  grep -q "minimum size: $1 by $2" <<<"$hints" && grep -q "maximum size: $1 by $2" <<<"$hints" ||
    fail "the window's size hints are not $1 by $2: $hints"
}

# key_main KEY...: keys to the main window, which takes them under the pointer.
key_main() {
  xdotool windowfocus "$main_window" 2>/dev/null || true
  pointer_to Panel1
  xdotool key "$@"
}

# A stand-in generator that records its runs (see common.sh).
make_stub_generator() { make_script_generator "$@"; }

# A stub xdg-open early on PATH that records what would be opened, one line a call.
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
