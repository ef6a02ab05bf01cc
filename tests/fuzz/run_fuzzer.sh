#!/usr/bin/env bash
# run_fuzzer.sh FUZZER SECONDS CORPUS [SEEDS...]
# Replays every file of CORPUS and SEEDS through FUZZER (a fault there fails
# at once), then fuzzes for SECONDS more. New inputs go to a scratch folder
# that is removed again, so the repository's corpus stays as it is; a fault
# leaves its input in the scratch folder's parent as crash-*, leak-* or
# timeout-* and its path on standard error.
set -euo pipefail
fuzzer=$1 seconds=$2
shift 2
dirs=()
for d in "$@"; do [[ -d $d ]] && dirs+=("$d"); done
work=$(mktemp -d "${TMPDIR:-/tmp}/skyrig-fuzz.XXXXXX")
trap 'rm -rf "$work/new"' EXIT
mkdir "$work/new"
cd "$work"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
status=0
"$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$work/" "$work/new" "${dirs[@]}" 2>&1 || status=$?
if ((status != 0)); then
  echo "run_fuzzer: $fuzzer failed (status $status); its input is in $work" >&2
  exit 1
fi
rm -rf "$work"
