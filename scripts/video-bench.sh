#!/usr/bin/env bash
# Times a headless flight of SECONDS (60 unless told) written to a video
# (.mp4 at 960 x 720 unless KIND and SIZE say otherwise) against the same
# flight without one, the best of three each, and prints the video's wall
# time as a share of the flight's real time, with the machine's core count.
# The goal: at most a quarter of real time for 60 s to .mp4 at 960 x 720.
#
#   scripts/video-bench.sh [SECONDS [KIND [SIZE]]]     (KIND mp4, mkv or webm)
#   SKYRIG_BENCH_BUILD=build/rel scripts/video-bench.sh   (an existing build)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
kind=${2:-mp4}
size=${3:-960x720}
build=${SKYRIG_BENCH_BUILD:-build/bench}
if [[ -z ${SKYRIG_BENCH_BUILD:-} ]]; then
  scripts/deps.sh
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" -j"$(nproc)" --target skyrig skyrig_res soak_script >/dev/null
fi
root=$PWD
fly=$root/$build/fly
work=$(mktemp -d "${TMPDIR:-/tmp}/skyrig-video.XXXXXX")
trap 'rm -rf "$work"' EXIT

source scripts/flight-field.sh
flight_field "$fly" "$work"
flight_script "$seconds" >"$work/flight.txt"

best() {  # the command's options after the flight's: the least wall time of three runs
  for _ in 1 2 3; do
    (cd "$work" && /usr/bin/env time -f %e "$fly/skyrig" -q --headless --input=flight.txt "$@" 2>&1 >/dev/null | tail -1)
  done | sort -n | head -1
}
plain=$(best)
video=$(best --video-out=flight."$kind" --video-size="$size")
bytes=$(stat -c %s "$work/flight.$kind")
awk -v s="$seconds" -v p="$plain" -v v="$video" -v b="$bytes" -v k="$kind" -v z="$size" -v n="$(nproc)" 'BEGIN {
  printf "video-bench: a %d-second headless flight to .%s at %s took %.2f s (%.3f of real time; %.2f s without the video), %.1f MB, %d cores\n",
    s, k, z, v, v / s, p, b / 1e6, n }'
