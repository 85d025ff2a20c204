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
