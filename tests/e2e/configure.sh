#!/usr/bin/env bash
# A configure as a normal user with the help file's run-time folder set to a system folder:
# it writes nothing there (only an install does) and keeps its own copy in the build's bin
# folder, beside the programs.
set -euo pipefail
source_dir=${RUKT_SOURCE:?the source folder}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

help_dir=/nonexistent/rukt-$$/share/rukt
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  chmod 777 "$work"
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME="$work")
  # That user may not read the checkout (root's home is closed): a copy of it instead.
  mkdir "$work/source"
  tar -C "$source_dir" --exclude='./build*' --exclude=./.git -cf - . | tar -C "$work/source" -xf -
  chmod -R a+rX "$work/source"
  source_dir=$work/source
fi
"${as_user[@]}" cmake -S "$source_dir" -B "$work/build" -DRUKT_HELP_DIR="$help_dir" \
  -DRUKT_TESTS=OFF -DRUKT_BENCH=OFF >"$work/configure.log" 2>&1 ||
  { tail -20 "$work/configure.log"; fail "configure with RUKT_HELP_DIR=$help_dir"; }
[ ! -e /nonexistent/rukt-$$ ] || { rm -rf /nonexistent/rukt-$$; fail "configure wrote into $help_dir"; }
cmp "$source_dir/data/Rukt.hlp" "$work/build/bin/Rukt.hlp" || fail "no help file in the build's bin folder"
echo "PASS configure"
