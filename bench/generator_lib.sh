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
