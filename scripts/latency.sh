#!/usr/bin/env bash
# Prints a Markdown table of the window's latency, end to end, under Xvfb:
# from a host event (a key by XTest, a gamepad's axis through SDL's
# virtual joystick, the transmitter's pulse train on the line input through
# SDL's disk audio driver) to the first picture in the window that shows
# it, the median and the 95th percentile of EVENTS events each (200 unless
# told), beside the goals. Builds optimised into build/bench. Each
# measurer starts an Xvfb and the program of its own; see
# tests/bench/latency/ for how each one works.
#
#   scripts/latency.sh [EVENTS]
set -euo pipefail
cd "$(dirname "$0")/.."
events=${1:-200}
jobs=${SKYRIG_JOBS:-$(nproc)}
build=build/bench
scripts/deps.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSKYRIG_TESTS=ON -DSKYRIG_BENCH=ON >/dev/null
cmake --build "$build" -j"$jobs" --target latency_key latency_stick latency_line_in virtual_stick >/dev/null
bin=$build/tests/bench/latency
load=$(cut -d' ' -f1-3 /proc/loadavg)  # other work on the machine moves the figures
log=$(mktemp "${TMPDIR:-/tmp}/skyrig-latency.XXXXXX")
trap 'rm -f "$log"' EXIT

row() {  # what, median goal, p95 goal, measurer and its arguments
  local what=$1 median_goal=$2 p95_goal=$3 result
  shift 3
  if ! result=$("$@" 2>"$log" | tail -1) || [[ -z $result ]]; then
    echo "| $what | failed | $median_goal | | $p95_goal | | |"
    sed 's/^/  /' "$log" >&2
    return
  fi
  read -r _ median p95 count lost <<<"$result"
  echo "| $what | $median ms | $median_goal | $p95 ms | $p95_goal | $count | $lost |"
}

echo "| from | median | goal | 95th percentile | goal | events | lost (nothing seen in 500 ms) |"
echo "|---|---|---|---|---|---|---|"
row "a key (h: the stick display) to the picture, \`skyrig -q\`" "about 11 ms" "within 2 frames (29 ms)" \
  "$bin/latency_key" "$events" sticks
# The bar shows the engine's power, which the flight takes up from the
# throttle after the bar is drawn: a frame after a key's own picture.
row "a key (F4, F1: the engine-power bar) to the picture, \`skyrig -q\`" "a frame after a key's (about 25 ms)" \
  "within 3 frames (43 ms)" \
  "$bin/latency_key" "$events" throttle
row "a gamepad's axis (SDL's virtual gamepad, left X: the stick display's aileron mark) to the picture, \`skyrig -q\` with joystick control" \
  "about 11 ms" "within 2 frames (29 ms)" "$bin/latency_stick" "$events"
row "the transmitter's pulse train on the line input (channel 1) to the picture, \`txtest\`" "at most 45 ms" "-" \
  "$bin/latency_line_in" "$events"
echo
echo "Measured on $(sed -n 's/^model name[^:]*: //p' /proc/cpuinfo | head -1), $(nproc) CPUs, under Xvfb (no GPU),"
echo "at commit $(git rev-parse --short HEAD); the load average was $load when the run began and"
echo "$(cut -d' ' -f1-3 /proc/loadavg) when it ended."
