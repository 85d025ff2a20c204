#!/usr/bin/env bash
# The launcher's choice of folders: the window program is a stub that reports its working
# folder, its arguments and RUKT_FIRST_FOLDER.
set -euo pipefail
launcher=$(realpath "$(dirname "$0")/../../packaging/rukt.sh")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/usr/bin" "$work/usr/lib/rukt" "$work/home/Bilder" "$work/term/sub" "$work/fake-bin"
cp "$launcher" "$work/usr/bin/rukt"
touch "$work/usr/lib/rukt/ruk.exe"
cat >"$work/usr/lib/rukt/rukt" <<'STUB'
#!/bin/sh
printf 'cwd=%s first=%s args=%s\n' "$(pwd)" "${RUKT_FIRST_FOLDER-unset}" "$*"
STUB
chmod +x "$work/usr/bin/rukt" "$work/usr/lib/rukt/rukt"

export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
config=$XDG_CONFIG_HOME/rukt
pictures=
cat >"$work/fake-bin/xdg-user-dir" <<'STUB'
#!/bin/sh
[ -n "${FAKE_PICTURES:-}" ] && echo "$FAKE_PICTURES" || echo "$HOME"
STUB
chmod +x "$work/fake-bin/xdg-user-dir"

failures=0
# check NAME EXPECTED [ENV...] -- ARGS...: runs the launcher from the terminal folder.
check() {
  local name=$1 expected=$2
  shift 2
  local env_args=()
  while [ "$1" != -- ]; do env_args+=("$1"); shift; done
  shift
  local got
  got=$(cd "$work/term" && env "${env_args[@]}" PATH="$work/fake-bin:$PATH" RUKT_FIRST_FOLDER=stale \
        "$work/usr/bin/rukt" "$@" 2>&1) || true
  if [ "$got" != "$expected" ]; then
    echo "FAIL $name"
    echo "  expected: $expected"
    echo "  got:      $got"
    failures=$((failures + 1))
  fi
}

check "menu: the pictures folder, and the window told to look for the last one" \
  "cwd=$config first=$work/home/Bilder args=--menu" \
  FAKE_PICTURES="$work/home/Bilder" -- --menu
check "menu without a pictures folder: home" "cwd=$config first=$work/home args=--menu" -- --menu
check "menu with a pictures folder that is gone: home" "cwd=$config first=$work/home args=--menu" \
  FAKE_PICTURES="$work/home/gone" -- --menu
check "menu with a dropped folder: it is the command-line folder" \
  "cwd=$config first=unset args=$work/term/sub" -- --menu sub
check "menu with a relative pictures folder: home" "cwd=$config first=$work/home args=--menu" \
  FAKE_PICTURES=sub -- --menu
check "terminal: its folder" "cwd=$config first=$work/term args=" --
check "terminal with a relative folder" "cwd=$config first=unset args=$work/term/sub" -- sub
check "a folder named like an option" "cwd=$config first=unset args=$work/term/--odd" -- -- --odd
check "words after the folder go to the window, which ignores them" \
  "cwd=$config first=unset args=$work/term/sub --x --help" -- sub --x --help
check "help is the program's" "cwd=$work/term first=stale args=--help" -- --help
check "help with more words is the program's to refuse" "cwd=$work/term first=stale args=--help sub" \
  -- --help sub
check "an unknown option is left to the program" "cwd=$work/term first=stale args=--bogus sub" \
  -- --bogus sub
# A relative XDG_CONFIG_HOME is ignored, not taken from the terminal's folder.
check "relative config home" "cwd=$config first=$work/term args=" XDG_CONFIG_HOME=cfg -- --
[ ! -e "$work/term/cfg" ] || { echo "FAIL: a start folder made in the terminal's folder"; failures=$((failures + 1)); }

[ -L "$config/ruk.exe" ] || { echo "FAIL: no ruk.exe link in $config"; failures=$((failures + 1)); }
[ "$failures" -eq 0 ] || exit 1
echo "PASS launcher_folder"
