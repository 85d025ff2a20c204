#!/usr/bin/env bash
# Fails when a Windows program imports a DLL that a stock Windows does not have:
#   windows_imports.sh PROGRAM.exe...
# The DLLs allowed are those of packaging/windows/system-dlls.txt, compared without case.
set -euo pipefail
allowed=$(dirname "$0")/../../packaging/windows/system-dlls.txt
objdump=$(command -v x86_64-w64-mingw32-objdump || command -v objdump)
status=0
for program in "$@"; do
  imports=$("$objdump" -p "$program" | awk '/DLL Name:/ { print tolower($3) }')
  [ -n "$imports" ] || { echo "$program: no import table read" >&2; status=1; continue; }
  while read -r dll; do
    if ! grep -qixF "$dll" <(grep -v '^#' "$allowed"); then
      echo "$program imports $dll, which a stock Windows does not have" >&2
      status=1
    fi
  done <<<"$imports"
done
[ "$status" -eq 0 ] && echo "imports: only system DLLs in $*"
exit "$status"
