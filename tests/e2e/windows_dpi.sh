#!/usr/bin/env bash
# The Windows window at 144 DPI (Wine's LogPixels): the client area and every place are the
# layout's scaled by 1.5, as the window logs them, so a click at CheckBox3's logged place
# reaches it.
source "$(dirname "$0")/windows_lib.sh"

set_dpi() {
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
  # The setting is read when Wine's services start.
  wineserver -k 2>/dev/null || true
}
set_dpi 144
trap 'set_dpi 96; cleanup' EXIT

start=$work/start
mkdir -p "$start"
: >"$start/ruk.exe"
start_app "$start"
[ -n "$main_window" ] || fail "no main window"
wait_log '^client 675x479$'
# Start at (304, 248), 65 x 25.
[ "$(place Start)" = "456 372 98 38" ] || fail "Start is logged at $(place Start)"
click_control CheckBox3
wait_log '^changed CheckBox3 0$'
key_main alt+F4
wait_log '^closed'
wait_exit || fail "exit code $?"
echo "PASS windows_dpi"
