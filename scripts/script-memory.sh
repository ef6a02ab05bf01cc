#!/usr/bin/env bash
# The memory a long input script takes: the real simulator, optimised,
# flown headless from a generated script of EVENTS events (default 1 150 000,
# about 16 MB), against the same flight from a script of three lines. Prints
# both peaks of resident memory (from /usr/bin/time) and what the long
# script added, and fails when that is more than three times the script's
# size.
#
#   scripts/script-memory.sh [EVENTS]
set -euo pipefail
cd "$(dirname "$0")/.."
events=${1:-1150000}
build=${SKYRIG_REL_BUILD:-build/rel}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"${SKYRIG_JOBS:-5}" --target skyrig skyrig_res >/dev/null
fly=$PWD/$build/fly
work=$(mktemp -d "${TMPDIR:-/tmp}/skyrig-script-memory.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Four events a millisecond, mostly the shortest line there is (an empty
# ppm line: no pulses, which a keyboard flight does not look at), every
# hundredth a stick movement and every thousandth a pulses line of a
# repeated frame, so that every kind the player keeps for a while is there.
awk -v n="$events" 'BEGIN {
  for (i = 0; i < n; ++i) {
    t = int(i / 4) + 1
    if (i % 1000 == 999) printf "at %d pulses %d.5000 1790 1790 1790 repeat 3 every 23864\n", t, t
    else if (i % 100 == 99) printf "at %d joystick %d 0.%d\n", t, i % 2, i % 10
    else printf "at %d ppm\n", t
  }
  printf "at %d key Esc\n", int(n / 4) + 10
}' >"$work/long.txt"
last=$((events / 4 + 10))
printf 'at 1 ppm\nat %d ppm\nat %d key Esc\n' $((last - 1)) "$last" >"$work/short.txt"

# A setup file of its magic and version alone: the defaults (keyboard
# only, no sound), and no setup screen.
for f in "$fly"/*; do ln -s "$f" "$work/"; done
printf '\xde\xad\xbe\xef\x02\x00' >"$work/skyrig.cfg"

peak() {  # peak() SCRIPT: the peak resident kilobytes of a flight from it
  (cd "$work" && /usr/bin/time -f '%M' -o "$work/peak" ./skyrig --headless --input="$1" -q >/dev/null 2>"$work/err") ||
    { cat "$work/err" >&2; exit 1; }
  cat "$work/peak"
}
bytes=$(stat -c %s "$work/long.txt")
short=$(peak short.txt)
long=$(peak long.txt)
added=$(((long - short) * 1024))
printf 'script: %d events, %d bytes\n' "$((events + 1))" "$bytes"
printf 'peak resident: %d KB with the three-line script, %d KB with the long one\n' "$short" "$long"
awk -v a="$added" -v b="$bytes" 'BEGIN { printf "the long script added %d bytes, %.2f times its size\n", a, a / b }'
if ((added > 3 * bytes)); then
  echo "script-memory: the script took more than three times its size" >&2
  exit 1
fi
