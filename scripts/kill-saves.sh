#!/usr/bin/env bash
# Kills the real simulator at random moments while it saves, and checks
# that every file it was writing is the old one or the new one, whole, and
# that the next start leaves no temporary file behind.
#
# Each trial starts skyrig headless in a folder holding an old skyrig.cfg,
# joycal.cfg, WAV and screenshot, and ends it with SIGKILL (most trials),
# SIGTERM or SIGINT at a random moment of its run. Odd trials save the setup a
# thousand times while a script takes the same screenshot a hundred times;
# even trials choose the joystick on the setup screens, so the calibration
# screen comes and saves joycal.cfg. Both write the WAV of --audio-out.
#
#   scripts/kill-saves.sh [TRIALS] [SEED]      (default 300 trials, seed 1)
#
# SKYRIG_BUILD names the build to use (default build/release, made when it
# is not there). Fails, naming the trial, on the first file found neither
# old nor new, or a temporary file left after the next start.
set -euo pipefail
cd "$(dirname "$0")/.."
trials=${1:-300} seed=${2:-1}
build=${SKYRIG_BUILD:-build/release}
[ -f "$build/build.ninja" ] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j5 --target skyrig skyrig_res >/dev/null
fly=$PWD/$build/fly
work=$(mktemp -d "${TMPDIR:-/tmp}/skyrig-kill-saves.XXXXXX")
trap 'rm -rf "$work"' EXIT
RANDOM=$seed

# The flight's folder: the archive and the models from the build.
field=$work/field
mkdir "$field"
ln -s "$fly/skyrig.res" "$fly/TRAINER.POL" "$fly/TRAINER.FM" "$field/"

# skyrig.cfg as the defaults have it (keyboard only, no sound), and a
# calibration record the runs must replace whole or not at all.
word() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $(($1 >> 8 & 255)))"; }
{
  printf '\xde\xad\xbe\xef'
  word 2
  for state in 0 1 0 0 0 0 0 0 0 1 0 0 0 0 0 0  0 0 0 0 0 0 0  0 1 2 3 4 5 6 7  0 0 0 0 0 0 0 0; do word $state; done
} >"$work/old.cfg"
head -c 148 /dev/urandom >"$work/old-joycal.cfg"

# The scripts. Saving: Mouse + Keyboard chosen, the cursor on Save Setup,
# then Enter every 10 ms for ten seconds and a screenshot every tenth
# time, Exit, a flight.
{
  t=300
  for key in Down Down Enter Down Down Down Down Down; do echo "at $t key $key"; t=$((t + 20)); done
  for i in $(seq 1000); do
    echo "at $t key Enter"
    ((i % 10)) || echo "at $t screenshot shot.png"
    t=$((t + 10))
  done
  echo "at $t key Down"; echo "at $((t + 20)) key Enter"; echo "at $((t + 500)) key Esc"
} >"$work/saves.txt"
# Calibrating: "Joystick + Keyboard" with stick 1, the setup left, the
# stick round its corners, button 1, a flight.
cat >"$work/calibrates.txt" <<'EOF'
at 200 key Down
at 300 key Enter
at 400 key Enter
at 500 key Esc
at 600 key Esc
at 600 joystick 0 0
at 600 joystick 1 0
at 1000 joystick 0 -1
at 1000 joystick 1 -1
at 1200 joystick 0 1
at 1200 joystick 1 1
at 1400 joystick 0 0
at 1400 joystick 1 0
at 1800 button 0 down
at 1900 button 0 up
at 2500 key Esc
EOF

reset_field() {
  find "$field" -mindepth 1 -maxdepth 1 ! -name skyrig.res ! -name TRAINER.POL ! -name TRAINER.FM -exec rm -rf {} +
  cp "$work/old.cfg" "$field/skyrig.cfg"
  cp "$work/old-joycal.cfg" "$field/joycal.cfg"
  [ -f "$work/old.wav" ] && cp "$work/old.wav" "$field/flight.wav"
  [ -f "$work/old.png" ] && cp "$work/old.png" "$field/shot.png"
  return 0
}

run() { # script: a run to its end, its wall time in ms on standard output
  local start end
  start=$(date +%s%N)
  (cd "$field" && "$fly/skyrig" --headless -qs --input="$work/$1" --audio-out=flight.wav >/dev/null 2>&1) || true
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}

# The new files, from runs that end their normal way.
reset_field
ms_saves=$(run saves.txt)
cp "$field/skyrig.cfg" "$work/new.cfg"
cp "$field/flight.wav" "$work/old.wav"
cp "$field/shot.png" "$work/old.png"
reset_field
ms_calibrates=$(run calibrates.txt)
cp "$field/joycal.cfg" "$work/new-joycal.cfg"
cmp -s "$work/old.cfg" "$work/new.cfg" && { echo "the saving run did not change skyrig.cfg"; exit 1; }
cmp -s "$work/old-joycal.cfg" "$work/new-joycal.cfg" && { echo "the calibrating run did not save joycal.cfg"; exit 1; }
echo "a saving run takes $ms_saves ms, a calibrating one $ms_calibrates ms"

u32() { od -An -tu4 -j"$2" -N4 "$1" | tr -d ' '; }
whole_wav() { # the header's sizes are the file's
  local size
  size=$(stat -c %s "$1")
  [ "$size" -ge 44 ] && [ "$(u32 "$1" 4)" -eq $((size - 8)) ] && [ "$(u32 "$1" 40)" -eq $((size - 44)) ]
}
whole_png() { # ends with its IEND chunk
  [ "$(tail -c 12 "$1" | od -An -tx1 | tr -d ' \n')" = "0000000049454e44ae426082" ]
}
fail() {
  echo "trial $trial ($kind, $signal after $delay ms): $*"
  ls -la "$field"
  exit 1
}

cut=0 new=0 saved=0 cleaned=0
for trial in $(seq "$trials"); do
  reset_field
  if ((trial % 2)); then kind=saves ms=$ms_saves; else kind=calibrates ms=$ms_calibrates; fi
  delay=$((RANDOM % (ms + 1)))
  signal=KILL
  case $((RANDOM % 10)) in 0) signal=TERM ;; 1) signal=INT ;; esac
  (cd "$field" && exec "$fly/skyrig" --headless -qs --input="$work/$kind.txt" --audio-out=flight.wav >/dev/null 2>&1) &
  pid=$!
  sleep "$(printf '%d.%03d' $((delay / 1000)) $((delay % 1000)))"
  kill -s "$signal" "$pid" 2>/dev/null && cut=$((cut + 1))
  wait "$pid" 2>/dev/null || true

  if cmp -s "$field/skyrig.cfg" "$work/new.cfg"; then
    saved=$((saved + 1))
  else
    cmp -s "$field/skyrig.cfg" "$work/old.cfg" || fail "skyrig.cfg is neither the old one nor the new one"
  fi
  if cmp -s "$field/joycal.cfg" "$work/new-joycal.cfg"; then
    new=$((new + 1))
  else
    cmp -s "$field/joycal.cfg" "$work/old-joycal.cfg" || fail "joycal.cfg is neither the old one nor the new one"
  fi
  whole_wav "$field/flight.wav" || fail "flight.wav is not whole"
  whole_png "$field/shot.png" || fail "shot.png is not whole"
  left=$(find "$field" -maxdepth 1 -name '.skyrig-tmp-*' | wc -l)
  [ "$signal" != KILL ] && [ "$left" -gt 0 ] && fail "SIG$signal left $left temporary files"
  # The next start removes what the killed run left.
  (cd "$field" && "$fly/skyrig" --headless -? >/dev/null 2>&1) || true
  [ "$left" -gt 0 ] && cleaned=$((cleaned + 1))
  [ -z "$(find "$field" -maxdepth 1 -name '.skyrig-tmp-*')" ] || fail "temporary files left after the next start"
done
echo "$trials trials, $cut cut short; $cleaned left temporary files that the next start removed;" \
  "$saved wrote the new skyrig.cfg, $new the new joycal.cfg; every file old or new, whole"
