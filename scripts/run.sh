#!/usr/bin/env bash
# Builds the simulator and starts it in its ready-to-fly folder. Arguments
# go to skyrig (for instance -q, or --headless).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh run
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DSKYRIG_TESTS=OFF -DSKYRIG_BENCH=OFF
cmake --build build/release -j"$(nproc)"
cd build/release/fly
exec ./skyrig "$@"
