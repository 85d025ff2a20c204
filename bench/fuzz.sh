#!/usr/bin/env bash
# Runs every fuzz target for the given number of minutes each (default 10) on a copy of its
# seed corpus, and prints executions, coverage and findings per target.
# Usage: bench/fuzz.sh [MINUTES] [TARGET...]   (0 minutes: build only; FUZZ_BUILD names the
# build folder, default build-fuzz)
set -euo pipefail
cd "$(dirname "$0")/.."
minutes=${1:-10}
shift || true
build=${FUZZ_BUILD:-build-fuzz}
CC=clang CXX=clang++ cmake -S . -B "$build" -DRUKT_FUZZ=ON -DRUKT_TESTS=OFF -DRUKT_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=undefined" \
  >/dev/null
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=()
  for dir in fuzz/corpus/*/; do targets+=("$(basename "$dir")"); done
fi
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}" >/dev/null
[ "$minutes" -gt 0 ] || exit 0  # libFuzzer reads a time limit of 0 as none
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '%-18s %12s %10s %10s %s\n' target executions coverage features findings
for target in "${targets[@]}"; do
  mkdir -p "$work/$target" "$work/$target-crashes"
  cp -r "fuzz/corpus/$target/." "$work/$target/"
  log="$work/$target.log"
  set +e
  "$build/fuzz/$target" -max_total_time=$((minutes * 60)) -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$work/$target-crashes/" "$work/$target" >"$log" 2>&1
  set -e
  execs=$(grep -oE 'stat::number_of_executed_units: *[0-9]+' "$log" | grep -oE '[0-9]+$' || echo "?")
  cov=$(grep -oE 'cov: [0-9]+' "$log" | tail -1 | grep -oE '[0-9]+' || echo "?")
  ft=$(grep -oE 'ft: [0-9]+' "$log" | tail -1 | grep -oE '[0-9]+' || echo "?")
  findings=$(find "$work/$target-crashes" -type f | wc -l)
  printf '%-18s %12s %10s %10s %s\n' "$target" "$execs" "$cov" "$ft" "$findings"
  if [ "$findings" -gt 0 ]; then
    mkdir -p fuzz/findings && cp "$work/$target-crashes/"* fuzz/findings/ && tail -30 "$log"
  fi
done
