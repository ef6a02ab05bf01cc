#!/usr/bin/env bash
# Runs every unit-test binary of a build on its own, all its cases in one
# process, in shuffled order with several seeds: a case that depends on what
# another left behind fails here. ctest runs each case in a fresh process and
# would not see it.
#
# The binaries under */realtime/ are measured against the host's clock and
# are left out, as ctest runs them on their own; with --realtime only they
# are run, one after the other, so that nothing else loads the machine
# beside them.
#
# Usage: scripts/shuffle.sh [--realtime] BUILD_DIR [SEED...]
set -euo pipefail
realtime=0
if [ "${1:-}" = --realtime ]; then
  realtime=1
  shift
fi
build=$(cd "${1:?build directory}" && pwd)
shift
seeds=("$@")
[ ${#seeds[@]} -gt 0 ] || seeds=(1 2 3)
status=0
while IFS= read -r binary; do
  dir=$(dirname "$binary")
  case "$binary" in
    */realtime/*) [ $realtime = 1 ] || continue ;;
    *) [ $realtime = 0 ] || continue ;;
  esac
  for seed in "${seeds[@]}"; do
    log="$dir/shuffle-$seed.log"
    if ! (cd "$dir" && "$binary" --gtest_shuffle --gtest_random_seed="$seed" --gtest_brief=1 >"$log" 2>&1); then
      echo "FAILED: $binary with --gtest_random_seed=$seed (log: $log)"
      tail -60 "$log"
      status=1
    fi
  done
done < <(find "$build/tests" -type f -perm -u+x -name '*_tests' | sort)
exit $status
