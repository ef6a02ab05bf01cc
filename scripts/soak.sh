#!/usr/bin/env bash
# The long soak: the real simulator, headless, in the sanitizer build, for
# a million frames (about four hours of virtual flight at 70 frames a
# second: a quarter in each control mode) under random but valid input.
# Fails on a crash, a sanitizer report, a flight state that is not finite
# or a heap that grows after the first minute; prints the memory over time.
#
#   scripts/soak.sh [FRAMES] [SEED]        (default 1000000 frames, seed 1)
set -euo pipefail
cd "$(dirname "$0")/.."
frames=${1:-1000000} seed=${2:-1}
build=${SKYRIG_TEST_BUILD:-build/test}
scripts/deps.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSKYRIG_SANITIZE=ON >/dev/null
cmake --build "$build" -j"$(nproc)" --target skyrig_soak soak_script skyrig skyrig_res
seconds=$(((frames / 4 + 69) / 70))
memory=$(mktemp -d "${TMPDIR:-/tmp}/skyrig-soak-memory.XXXXXX")
trap 'rm -rf "$memory"' EXIT
status=0
SKYRIG_SOAK_MEMORY_DIR=$memory tests/soak/run_soak.sh "$PWD/$build/tests/soak/skyrig_soak" \
  "$PWD/$build/tests/soak/soak_script" "$PWD/$build/fly" "$seconds" "$seed" || status=$?
for f in "$memory"/*.txt; do
  mode=$(basename "$f" .txt)
  echo
  echo "memory of the $mode flight, every ten virtual minutes:"
  awk 'NR == 1 { printf "%8s %14s %14s %10s\n", "minute", "heap bytes", "resident bytes", "frames"; next }
       ($1 % 10) == 0 || $1 == 1 { printf "%8d %14d %14d %10d\n", $1, $2, $3, $4 }' "$f"
done
exit $status
