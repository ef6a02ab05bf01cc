#!/usr/bin/env bash
# Fuzzes every reader of outside input for longer than the test command
# does, and prints the coverage each target reached.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]     (default 60 s each, all targets)
#
# Builds build/fuzz with clang (the whole tree instrumented, ASan + UBSan).
# Each target keeps what it finds in build/fuzz/corpus/TARGET, so a second
# run goes on from there; it starts from tests/fuzz/corpus/TARGET and the
# shipped files. A fault stops the target and leaves its input as
# build/fuzz/artifacts/TARGET/crash-* (or leak-*, timeout-*, oom-*): fix it,
# then copy the input into tests/fuzz/corpus/TARGET so ctest replays it.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
build=$PWD/build/fuzz
cmake -S . -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DSKYRIG_FUZZ=ON \
  -DSKYRIG_TESTS=OFF -DSKYRIG_BENCH=OFF -DSKYRIG_SDL=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target fuzzers
targets=("$@")
if ((${#targets[@]} == 0)); then
  for f in tests/fuzz/fuzz_*.cpp; do targets+=("$(basename "$f" .cpp)"); done
fi
# The shipped files each target starts from (as tests/fuzz/CMakeLists.txt).
declare -A seeds=(
  [fuzz_pol]="assets/models tests/engine3d/fixtures tests/shell/fixtures"
  [fuzz_flightparams]="assets/models tests/flight/fixtures"
  [fuzz_png]="assets/pictures"
  [fuzz_palette]="assets/pictures"
)
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
failed=0
report=()
for t in "${targets[@]}"; do
  corpus=$build/corpus/$t artifacts=$build/artifacts/$t
  mkdir -p "$corpus" "$artifacts"
  dirs=()
  for d in "tests/fuzz/corpus/$t" ${seeds[$t]:-}; do [[ -d $d ]] && dirs+=("$PWD/$d"); done
  log=$build/artifacts/$t.log
  echo "== $t: $seconds s" >&2
  status=0
  (cd "$build" && "$build/tests/fuzz/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus" "${dirs[@]}") >"$log" 2>&1 || status=$?
  # "INFO: Loaded 1 modules (N inline 8-bit counters)" is what can be reached,
  # "cov:" on the last status line what was.
  total=$(grep -o 'Loaded [0-9]* modules *([0-9]* inline 8-bit counters)' "$log" | grep -o '([0-9]*' | tr -d '(' | head -1)
  reached=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*' || echo 0)
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo 0)
  inputs=$(find "$corpus" -type f | wc -l)
  verdict=ok
  if ((status != 0)); then
    verdict="FAULT (see $log, input in $artifacts)"
    failed=1
  fi
  report+=("$(printf '%-20s %8s of %8s counters  %10s runs  %6s corpus files  %s' "$t" "$reached" "${total:-?}" \
    "$execs" "$inputs" "$verdict")")
done
printf '%s\n' "target               coverage (edges reached of the counters in the build)" "${report[@]}"
exit $failed
