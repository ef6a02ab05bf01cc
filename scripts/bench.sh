#!/usr/bin/env bash
# Builds the benchmarks optimised and runs them all.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DSKYRIG_TESTS=ON -DSKYRIG_BENCH=ON
cmake --build build/bench -j"$(nproc)"
for b in build/bench/tests/bench/bench_*; do [ -x "$b" ] && (cd build/bench/fly && "../../../$b"); done
