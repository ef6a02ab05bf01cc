#!/usr/bin/env bash
# Runs every unit-test binary of a build on its own, all its cases in one
# process, in shuffled order with several seeds: a case that depends on what
# another left behind fails here. ctest runs each case in a fresh process and
# would not see it. Usage: scripts/shuffle.sh BUILD_DIR [SEED...]
set -euo pipefail
build=$(cd "${1:?build directory}" && pwd)
shift
seeds=("$@")
[ ${#seeds[@]} -gt 0 ] || seeds=(1 2 3)
status=0
while IFS= read -r binary; do
  dir=$(dirname "$binary")
  case "$binary" in
    */realtime/*) continue ;;  # measured against the host's clock, run on their own by ctest
  esac
  for seed in "${seeds[@]}"; do
    if ! (cd "$dir" && "$binary" --gtest_shuffle --gtest_random_seed="$seed" --gtest_brief=1 >"$dir/shuffle.log" 2>&1); then
      echo "FAILED: $binary with --gtest_random_seed=$seed (log: $dir/shuffle.log)"
      tail -30 "$dir/shuffle.log"
      status=1
    fi
  done
done < <(find "$build/tests" -type f -perm -u+x -name '*_tests' | sort)
exit $status
