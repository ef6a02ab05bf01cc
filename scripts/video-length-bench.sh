#!/usr/bin/env bash
# Flies headless flights of each length in SECONDS (150, 1200 and 4800
# unless told) to .mp4 at 320 x 240, once with the sound choice None and
# once with the FM chip, and prints a Markdown table of each run's wall
# time and peak memory (/usr/bin/time's maximum resident set), with the
# load average at the start. A silent flight must cost no more than one
# with sound, and the time must grow with the length alone.
#
#   scripts/video-length-bench.sh [SECONDS...]
#   SKYRIG_BENCH_BUILD=build/rel scripts/video-length-bench.sh   (an existing build)
set -euo pipefail
cd "$(dirname "$0")/.."
lengths=("$@")
[[ ${#lengths[@]} -gt 0 ]] || lengths=(150 1200 4800)
build=${SKYRIG_BENCH_BUILD:-build/bench}
if [[ -z ${SKYRIG_BENCH_BUILD:-} ]]; then
  scripts/deps.sh
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" -j"$(nproc)" --target skyrig skyrig_res soak_script >/dev/null
fi
fly=$PWD/$build/fly
work=$(mktemp -d "${TMPDIR:-/tmp}/skyrig-video-length.XXXXXX")
trap 'rm -rf "$work"' EXIT
source scripts/flight-field.sh

echo "load average at the start: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores"
echo
echo "| flight | sound | wall time | of real time | peak memory | file |"
echo "|---|---|---|---|---|---|"
for seconds in "${lengths[@]}"; do
  for sound in none fm; do
    dir=$work/$sound-$seconds
    mkdir -p "$dir"
    flight_field "$fly" "$dir" "$sound"
    flight_script "$seconds" >"$dir/flight.txt"
    (cd "$dir" && /usr/bin/time -f '%e %M' -o time.txt "$fly/skyrig" -q --headless --input=flight.txt \
      --video-out=flight.mp4 --video-size=320x240 >/dev/null)
    read -r wall kb <"$dir/time.txt"
    bytes=$(stat -c %s "$dir/flight.mp4")
    awk -v s="$seconds" -v n="$sound" -v w="$wall" -v k="$kb" -v b="$bytes" 'BEGIN {
      printf "| %d s | %s | %.1f s | %.4f | %.0f MB | %.1f MB |\n", s, n, w, w / s, k / 1024, b / 1e6 }'
    rm -rf "$dir"
  done
done
