#!/usr/bin/env bash
# The input method opens right after the first draw: keys typed then still reach the edit
# boxes, and the generator sees the user's own XMODIFIERS, not the one used to put it off.
source "$(dirname "$0")/lib.sh"

start=$work/start
mkdir -p "$start"
cat >"$start/ruk.exe" <<STUB
#!/bin/sh
printf 'XMODIFIERS=%s\n' "\${XMODIFIERS-unset}" >>"$work/env.txt"
[ -n "\${RUKT_CHANNEL:-}" ] && echo 'end 0' >&"\$RUKT_CHANNEL"
exit 0
STUB
chmod +x "$start/ruk.exe"

# run_once EXPECTED_LOG_LINE EXPECTED_ENV_LINE NAME: starts the window, waits for its input
# method, types NAME into Edit1 and starts the generator.
run_once() {
  start_app "$start"
  wait_log "^$1\$"
  drawn_at=$(grep -n '^drawn$' "$RUKT_EVENT_LOG" | head -1 | cut -d: -f1)
  im_at=$(grep -n '^input method' "$RUKT_EVENT_LOG" | head -1 | cut -d: -f1)
  [ "$drawn_at" -lt "$im_at" ] || fail "the input method opened before the first draw"
  click_control Edit1
  xdotool key ctrl+a BackSpace
  xdotool type --delay 20 "$3"
  click_control Start
  wait_log "^dialog RUK Tolvane $3 "
  answer_dialog Return
  wait_log '^dialog 確認'
  grep -qx "$2" "$work/env.txt" || fail "generator saw $(cat "$work/env.txt"), not $2"
  answer_dialog n
  kill "$app_pid" 2>/dev/null || true
  wait "$app_pid" 2>/dev/null || true
  app_pid=
  rm -f "$work/env.txt"
}

(unset XMODIFIERS; run_once 'input method ready' 'XMODIFIERS=unset' Local1)
(export XMODIFIERS=@im=nosuch; run_once 'input method none' 'XMODIFIERS=@im=nosuch' Server2)
echo "PASS input_method"
