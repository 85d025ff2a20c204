#!/usr/bin/env bash
# The launcher's per-user start folder: whatever ruk.exe link an earlier install left there
# (none, dangling, or pointing at another install) leads to the installed generator, while a
# ruk.exe the user put there and RUKT.CFG are left as they are. The window is a stub that
# records the folder it was started in.
set -euo pipefail
launcher=${RUKT_LAUNCHER:?the launcher script}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

prefix=$work/usr
mkdir -p "$prefix/bin" "$prefix/lib/rukt" "$work/old/lib/rukt"
cp "$launcher" "$prefix/bin/rukt"
printf '#!/bin/sh\npwd >"%s/started-in"\n' "$work" >"$prefix/lib/rukt/rukt"
printf '#!/bin/sh\n' | tee "$prefix/lib/rukt/ruk.exe" "$work/old/lib/rukt/ruk.exe" >/dev/null
chmod +x "$prefix/bin/rukt" "$prefix/lib/rukt/rukt" "$prefix/lib/rukt/ruk.exe"
installed=$prefix/lib/rukt/ruk.exe

# case | what the start folder holds before | where ruk.exe must lead after
while IFS='|' read -r name before expect; do
  name=$(echo $name) before=$(echo $before) expect=$(echo $expect)
  config=$work/$name
  start=$config/rukt
  if [ "$before" != none ]; then
    mkdir -p "$start"
    printf 'settings' >"$start/RUKT.CFG"
  fi
  case $before in
    dangling) ln -s "$work/gone/lib/rukt/ruk.exe" "$start/ruk.exe" ;;
    other) ln -s "$work/old/lib/rukt/ruk.exe" "$start/ruk.exe" ;;
    own) printf 'mine' >"$start/ruk.exe" ;;
  esac
  rm -f "$work/started-in"
  (cd "$work" && XDG_CONFIG_HOME=$config HOME=$work/home "$prefix/bin/rukt") ||
    fail "$name: the launcher failed"
  [ "$(cat "$work/started-in")" = "$start" ] || fail "$name: started in $(cat "$work/started-in")"
  case $expect in
    installed)
      [ -L "$start/ruk.exe" ] && [ "$(readlink -f "$start/ruk.exe")" = "$(readlink -f "$installed")" ] ||
        fail "$name: ruk.exe leads to '$(readlink "$start/ruk.exe" || true)'" ;;
    kept) [ ! -L "$start/ruk.exe" ] && [ "$(cat "$start/ruk.exe")" = mine ] || fail "$name: own ruk.exe replaced" ;;
  esac
  if [ "$before" != none ]; then
    [ "$(cat "$start/RUKT.CFG")" = settings ] || fail "$name: RUKT.CFG changed"
  fi
done <<'CASES'
first-start | none     | installed
dangling    | dangling | installed
old-install | other    | installed
users-own   | own      | kept
CASES
echo "PASS launcher"
