# Helpers for the checks of the Windows window under Wine; what they share with the Linux
# ones is in common.sh. With no window manager, a Wine window's X window is its client area.
log_wait=40
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

RUKT_BIN=${RUKT_BIN:?the folder holding rukt.exe}
WINEPREFIX=${WINEPREFIX:?the Wine prefix to run in}
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml= LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8

# Wine's services go with the program.
cleanup_system() { wineserver -k 2>/dev/null || true; }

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
  if grep -q '^drawn' "$RUKT_EVENT_LOG"; then find_main_window; fi
}

# stop_icon_shown: whether the open dialog shows the system's stop icon, told by its red,
# which nothing else in a message box has. It waits for the box to be painted: its text and
# button are dark, the stop icon's red comes with them or shortly after.
stop_icon_shown() {
  local id i dark=0 red
  id=$(wait_dialog_window)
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

# make_stub_generator FOLDER RECORD: the stand-in generator (RUKT_RECORDER, a Windows
# program) in FOLDER, recording its runs in RECORD (see common.sh).
make_stub_generator() {
  local folder=$1 record=$2
  cp "${RUKT_RECORDER:?the launch recorder}" "$folder/ruk.exe"
  RUKT_RECORD_TO=$(windows_path "$record")
  export RUKT_RECORD_TO
}

# key_main KEY...: keys to the main window, which a click into Edit1 (the page name) makes
# the active one first: with no window manager only a control that takes the focus does.
key_main() {
  click_control Edit1
  xdotool key "$@"
}
