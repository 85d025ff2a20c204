#!/usr/bin/env bash
# Makes the Windows packages: the portable zip and the per-user installer.
#   tools/package_windows.sh [--no-tests] [BUILD_FOLDER]     (default: build-windows)
# Runs tools/windows.sh on the build folder, which builds (or brings up to date) the Windows
# programs, runs their tests under Wine (--no-tests leaves them out), makes the packages and
# installs, upgrades and uninstalls them once in its Wine prefix.
set -euo pipefail
cd "$(dirname "$0")/.."
options=()
if [ "${1:-}" = "--no-tests" ]; then
  options+=(--no-tests)
  shift
fi
build=$(realpath -m "${1:-build-windows}")
tools/windows.sh "${options[@]}" "$build"
echo "== Windows packages in $build/packages:"
ls -l "$build/packages"
