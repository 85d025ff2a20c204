#!/bin/sh
# rukt: starts RUK Tolvane with a per-user start folder, so RUKT.CFG lives with the user
# and survives upgrades. The window program itself keeps its old rule: its start folder is
# the working directory it is started in, holding ruk.exe and RUKT.CFG.
set -eu

# The programs sit in lib/rukt beside the bin folder holding this launcher.
program_dir="$(cd "$(dirname "$(readlink -f "$0")")/../lib/rukt" && pwd)"
start_folder="${XDG_CONFIG_HOME:-$HOME/.config}/rukt"

mkdir -p "$start_folder"
if [ ! -e "$start_folder/ruk.exe" ] || [ -L "$start_folder/ruk.exe" ]; then
  ln -sfn "$program_dir/ruk.exe" "$start_folder/ruk.exe"
fi

# The window changes into the start folder, so a relative folder must be made absolute.
if [ $# -gt 0 ]; then
  case "$1" in
    /*) ;;
    *) first="$(pwd)/$1"; shift; set -- "$first" "$@" ;;
  esac
fi

cd "$start_folder"
exec "$program_dir/rukt" "$@"
