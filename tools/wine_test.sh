#!/usr/bin/env bash
# The emulator of the Windows tests (cmake/mingw-w64-x86_64.cmake): runs one Windows program
# under Wine with the environment it is given and, when it fails, says with which status, so
# that a program that ended before printing anything still leaves a cause in the test's
# output. RUKT_WINEDEBUG, when set, replaces WINEDEBUG (for example err+all, to see what Wine
# itself reports).
#
# Debian's Wine has no preloader to reserve Windows' fixed addresses before the C library
# places its heap, which the kernel puts anywhere in the gigabyte above the loader: now and
# then it lies over the shared user data at 0x7ffe0000 and the program ends before its first
# instruction ("failed to map the shared user data"). Without address randomisation the heap
# starts just above the loader, far below it, every time; the processes Wine starts inherit
# that.
wine=$1
shift
[ -n "${RUKT_WINEDEBUG:-}" ] && export WINEDEBUG=$RUKT_WINEDEBUG
fixed=()
setarch -R true 2>/dev/null && fixed=(setarch -R)
"${fixed[@]}" "$wine" "$@"
status=$?
[ "$status" -eq 0 ] || echo "wine_test: $* ended with status $status" >&2
exit "$status"
