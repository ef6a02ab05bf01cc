#!/usr/bin/env bash
# run_soak.sh SOAK SOAK_SCRIPT FLY_DIR SECONDS [SEED] [MODES...]
# Flies the soak simulator SECONDS virtual seconds in each control mode
# (default all four), each in a scratch folder with the ready-to-fly
# folder's archive and trainer, under random input. Fails on a crash, a
# sanitizer report, a flight state that is not finite, a heap that grows
# after the first minute, or a flight that does not end as the script ends
# it. SKYRIG_SOAK_MEMORY_DIR, when set, keeps each mode's memory samples
# there as MODE.txt.
set -euo pipefail
soak=$1 script=$2 fly=$3 seconds=$4 seed=${5:-1}
shift 4; (($#)) && shift
modes=("$@")
((${#modes[@]})) || modes=(keyboard joystick mouse radio)
work=$(mktemp -d "${TMPDIR:-/tmp}/skyrig-soak.XXXXXX")
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
failed=0
for mode in "${modes[@]}"; do
  dir=$work/$mode
  mkdir -p "$dir"
  # The program beside the archive, as in the ready-to-fly folder.
  cp "$soak" "$fly/skyrig.res" "$fly/TRAINER.POL" "$fly/TRAINER.FM" "$dir/"
  (cd "$dir" && "$script" "$mode" "$seconds" "$seed")
  memory=${SKYRIG_SOAK_MEMORY_DIR:+$SKYRIG_SOAK_MEMORY_DIR/$mode.txt}
  start=$(date +%s)
  status=0
  (cd "$dir" && SKYRIG_SOAK_MEMORY=$memory "./$(basename "$soak")" -q --headless --input=soak.txt --watchdog=60 >out.txt 2>err.txt) ||
    status=$?
  echo "== $mode, $seconds s (seed $seed): status $status, $(($(date +%s) - start)) s wall"
  cat "$dir/err.txt"
  if ((status != 0)) || ! grep -q "Thank you for flying" "$dir/out.txt"; then
    echo "run_soak: the $mode flight failed" >&2
    failed=1
  fi
done
exit $failed
