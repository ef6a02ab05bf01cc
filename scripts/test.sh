#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and
# runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
build=${SKYRIG_TEST_BUILD:-build/test}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSKYRIG_SANITIZE=ON
cmake --build "$build" -j"$(nproc)"
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"

# The fuzz targets: a small clang build of their own, the whole tree with
# libFuzzer's coverage counters, ASan and UBSan; each target replays its
# corpus (the inputs that once found a fault among them) and fuzzes a few
# seconds. scripts/fuzz.sh fuzzes for longer.
if command -v clang++ >/dev/null; then
  fuzz=${SKYRIG_FUZZ_BUILD:-build/fuzz-test}
  cmake -S . -B "$fuzz" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DSKYRIG_FUZZ=ON \
    -DSKYRIG_TESTS=OFF -DSKYRIG_BENCH=OFF -DSKYRIG_SDL=OFF -DSKYRIG_FUZZ_SECONDS=3
  cmake --build "$fuzz" -j"$(nproc)" --target fuzzers
  ctest --test-dir "$fuzz" -L fuzz --output-on-failure -j"$(nproc)"
else
  echo "test.sh: no clang++, the fuzz targets are not run" >&2
fi
