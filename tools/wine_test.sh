#!/usr/bin/env bash
# The emulator of the Windows tests (cmake/mingw-w64-x86_64.cmake): runs one Windows program
# under Wine with the environment it is given and, when it fails, says with which status, so
# that a program that ended before printing anything still leaves a cause in the test's
# output. RUKT_WINEDEBUG, when set, replaces WINEDEBUG (for example err+all, to see what Wine
# itself reports).
wine=$1
shift
[ -n "${RUKT_WINEDEBUG:-}" ] && export WINEDEBUG=$RUKT_WINEDEBUG
"$wine" "$@"
status=$?
[ "$status" -eq 0 ] || echo "wine_test: $* ended with status $status" >&2
exit "$status"
