#!/bin/sh
# rukt: starts RUK Tolvane with a per-user start folder, so RUKT.CFG lives with the user
# and survives upgrades. The window program itself keeps its old rule: its start folder is
# the working directory it is started in, holding ruk.exe and RUKT.CFG.
set -eu

# The programs sit in lib/rukt beside the bin folder holding this launcher.
program_dir="$(cd "$(dirname "$(readlink -f "$0")")/../lib/rukt" && pwd)"
# A relative XDG_CONFIG_HOME is to be ignored: read from wherever rukt is started, it would
# put RUKT.CFG among the user's photos.
case "${XDG_CONFIG_HOME:-}" in
  /*) start_folder=$XDG_CONFIG_HOME/rukt ;;
  *) start_folder=$HOME/.config/rukt ;;
esac

mkdir -p "$start_folder"
if [ ! -e "$start_folder/ruk.exe" ] || [ -L "$start_folder/ruk.exe" ]; then
  ln -sfn "$program_dir/ruk.exe" "$start_folder/ruk.exe"
fi

# --menu (the desktop entry's) opens the folder list where the last run ran, and on the
# pictures folder when there is none; from a terminal it opens on the terminal's folder. The
# window finds the last folder itself; the others are handed over in RUKT_FIRST_FOLDER, never
# as an argument: a folder argument is one that Start always runs in. Only the first word can be
# an option; the others are the program's to answer, with every word, since --help and
# --version count only alone.
menu=
case "${1:-}" in
  --menu) menu=1; shift ;;
  --) shift ;;
  --*) exec "$program_dir/rukt" "$@" ;;
esac

if [ $# -eq 0 ]; then
  if [ -n "$menu" ]; then
    first=$(xdg-user-dir PICTURES 2>/dev/null || true)
    # xdg-user-dir answers the home folder for a folder that is not set up; a relative one
    # would be read from inside the start folder.
    case "$first" in
      /*) [ -d "$first" ] || first=$HOME ;;
      *) first=$HOME ;;
    esac
  else
    first=$(pwd)
  fi
  export RUKT_FIRST_FOLDER="$first"
  if [ -n "$menu" ]; then
    cd "$start_folder"
    exec "$program_dir/rukt" --menu
  fi
else
  # The window changes into the start folder, so a relative folder must be made absolute;
  # that also keeps a folder named "--x" from reading as an option.
  case "$1" in
    /*) ;;
    *) folder="$(pwd)/$1"; shift; set -- "$folder" "$@" ;;
  esac
  unset RUKT_FIRST_FOLDER
fi

cd "$start_folder"
exec "$program_dir/rukt" "$@"
