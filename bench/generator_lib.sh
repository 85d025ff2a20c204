# Shared by the generator benchmarks; sourced after `here`, `build` and `work` are set.

# find_generator_tools: sets `ruk` to the generator under test and `maker` to the tool that
# writes the test folders, building the tool in `work` when the build has none.
find_generator_tools() {
  ruk=$build/bin/ruk.exe
  [ -x "$ruk" ] || { echo "no $ruk: build the ruk_exe target first" >&2; exit 1; }
  maker=$build/bin/ruk_bench_photos
  if [ ! -x "$maker" ]; then
    cmake -S "$here/generator" -B "$work/maker" -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$work/maker" >/dev/null
    maker=$work/maker/bin/ruk_bench_photos
  fi
}

now() { date +%s.%N; }

# best CMD...: the best of $repeat runs of CMD (running $setup before each), in seconds.
best() {
  local best_time=""
  for _ in $(seq "$repeat"); do
    eval "$setup"
    local start end t
    start=$(now)
    "$@" >/dev/null
    end=$(now)
    t=$(echo "$end - $start" | bc -l)
    if [ -z "$best_time" ] || [ "$(echo "$t < $best_time" | bc -l)" = 1 ]; then best_time=$t; fi
  done
  printf '%.3f' "$best_time"
}

# measure_rounds NAME...: for $repeat rounds, times each NAME in turn (running
# setup_NAME first, then run_NAME) and keeps the best of each in best_time[NAME]. The
# tools take turns, so that whatever else the machine does falls on all of them alike.
declare -A best_time
measure_rounds() {
  local name start end t
  for _ in $(seq "$repeat"); do
    for name in "$@"; do
      "setup_$name"
      start=$(now)
      "run_$name" >/dev/null
      end=$(now)
      t=$(echo "$end - $start" | bc -l)
      if [ -z "${best_time[$name]:-}" ] || [ "$(echo "$t < ${best_time[$name]}" | bc -l)" = 1 ]; then
        best_time[$name]=$t
      fi
    done
  done
  for name in "$@"; do best_time[$name]=$(printf '%.3f' "${best_time[$name]}"); done
}
