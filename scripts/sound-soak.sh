#!/usr/bin/env bash
# Flies skyrig in its window under Xvfb for ten minutes (or SECONDS) at full
# throttle with FM sound, on a machine whose every core is kept busy by
# spinning processes, and prints how often the sound device ran dry. The
# sound goes to a sound server of the run's own with a null sink (Debian's
# pulseaudio, when installed), whose clock paces the device as a sound
# card's does; without one, to SDL's dummy device, whose clock runs fast,
# so that its count says little. SKYRIG_BUSY_CORES sets how many cores
# are kept busy (all of them unless told).
#
#   scripts/sound-soak.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
build=build/bench
scripts/deps.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)" --target skyrig skyrig_res soak_script >/dev/null
root=$PWD
fly=$root/$build/fly
work=$(mktemp -d "${TMPDIR:-/tmp}/skyrig-sound.XXXXXX")
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  [[ -n ${XDG_RUNTIME_DIR:-} && $XDG_RUNTIME_DIR == "$work"/* ]] && pulseaudio --kill 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
# Ended by a signal, the script still stops its X server and programs.
trap 'exit 143' TERM INT HUP

source scripts/flight-field.sh
flight_field "$fly" "$work"
flight_script "$seconds" >"$work/flight.txt"

exec 3< <(Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp 2>/dev/null & echo "pid $!")
read -r _ xvfb_pid <&3
pids+=("$xvfb_pid")
read -r number <&3

driver=dummy
if command -v pulseaudio >/dev/null; then
  export XDG_RUNTIME_DIR=$work/run
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  if pulseaudio -n --daemonize=yes --exit-idle-time=-1 --load="module-null-sink sink_name=null rate=44100" \
    --load=module-native-protocol-unix --load=module-always-sink 2>/dev/null; then
    driver=pulseaudio
  fi
fi

busy=${SKYRIG_BUSY_CORES:-$(nproc)}
for ((i = 0; i < busy; i++)); do
  (while :; do :; done) &
  pids+=($!)
done
load_start=$(cut -d' ' -f1-3 /proc/loadavg)
(cd "$work" && DISPLAY=:$number SDL_AUDIODRIVER=$driver XAUTHORITY=/dev/null \
  "$fly/skyrig" -q --input=flight.txt >/dev/null 2>stderr.txt) || true
load_end=$(cut -d' ' -f1-3 /proc/loadavg)
dry=$(sed -n 's/^Sound: the device ran dry \([0-9]*\) times.*/\1/p' "$work/stderr.txt")
echo "sound-soak: ${seconds} s in the window, sound through $driver, $busy of $(nproc) cores kept busy" \
  "(load average $load_start at the start, $load_end at the end): ${dry:-0} underruns"
