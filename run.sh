#!/usr/bin/env bash
# Sets up, builds a release build and opens the window with build/bin as the start folder.
# Usage: ./run.sh [FOLDER]
set -euo pipefail
cd "$(dirname "$0")"
source tools/deps.sh
rukt_install_packages run

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DRUKT_TESTS=OFF -DRUKT_BENCH=OFF >/dev/null
cmake --build build -j "$(nproc)" --target rukt ruk_exe

folder=()
if [ $# -gt 0 ]; then
  # The window starts in build/bin, so a relative folder is made absolute first.
  folder=("$(realpath -m -- "$1")")
fi
cd build/bin
exec ./rukt "${folder[@]}"
