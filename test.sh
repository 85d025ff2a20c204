#!/usr/bin/env bash
# Sets up, builds and runs every test: a normal build, then the same tests with
# AddressSanitizer and UndefinedBehaviorSanitizer (window tests under xvfb-run), then the
# Windows cross build with its tests under Wine.
set -euo pipefail
cd "$(dirname "$0")"
source tools/deps.sh
rukt_install_packages test

jobs=$(nproc)
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON

run_suite() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRUKT_WERROR="$werror" "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  # -noreset: a client that connects while the server resets after the last one left
  # would fail with "cannot open display".
  xvfb-run -a -s "-screen 0 1024x768x24 -noreset" \
    ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 300
}

echo "== build and test"
run_suite build-test
echo "== sanitizer build and test"
ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp" \
  run_suite build-asan -DRUKT_SANITIZE=ON -DRUKT_BENCH=OFF
echo "== Windows cross build and test under Wine"
windows_start=$SECONDS
RUKT_LINUX_BUILD=build-test tools/windows.sh build-windows
echo "== Windows suite: $((SECONDS - windows_start)) s"
