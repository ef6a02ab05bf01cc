#!/usr/bin/env bash
# The same runs, native and WebAssembly: each case runs the desktop build
# (build/web/host/fly) and the node build (build/web/wasm/fly) headless
# from the same script in a scratch copy of the ready-to-fly folder, and
# fails unless the exit status, standard output, standard error and every
# file the run wrote (screenshots, WAV files, the setup files) are byte for
# byte the same. Run after scripts/web.sh --build-only.
# The two C libraries' sin, cos, atan2, hypot, exp and pow differ in the
# last bit for a few arguments in a hundred: the flights here stay the
# same, but gusts and thermals together (SKYRIG_WIND=6,270,2,2) part after
# some seconds of flight.
#   tests/web/node-goldens.sh [CASE...]
set -euo pipefail
cd "$(dirname "$0")/../.."
top=$PWD
native=$top/build/web/host/fly
wasm=$top/build/web/wasm/fly
scratch=$top/build/web/node-goldens
for f in "$native/skyrig" "$native/txtest" "$wasm/skyrig-node.js" "$wasm/txtest-node.js"; do
  [ -e "$f" ] || { echo "node-goldens: $f is missing: run scripts/web.sh --build-only" >&2; exit 2; }
done

# skyrig.cfg: keyboard only (bit 0x01) or the joystick (0x02), with the FM
# sound, as the setup screen saves it.
setup_file() { # controlMode
  local k=0 j=0
  [ "$1" = keyboard ] && k=1
  [ "$1" = joystick ] && j=1
  {
    printf '\xde\xad\xbe\xef\x02\x00\x00\x00'
    printf "\\x0$k\\x00\\x0$j\\x00\\x00\\x00\\x00\\x00"
    printf '\x00\x00%.0s' 1 2 3 4
    printf '\x00\x00\x00\x00\x01\x00'
    printf '\x00\x00%.0s' 1 2 3 4 5 6 7
    printf "\\x0${2:-0}\\x00"
    printf '\x00\x00%.0s' 1 2 3 4 5
    for c in 0 1 2 3 4 5 6 7; do printf "\\x0$c\\x00"; done
    printf '\x00\x00%.0s' 1 2 3 4 5 6 7 8
  }
}

take_off='at 500 key F4\nat 1500 key Down\nat 1600 key Down\nat 1700 key Down\n'
calibrate='at 200 key Down\nat 300 key Enter\nat 400 key Enter\nat 500 key Esc\nat 600 key Esc\nat 600 joystick 0 0\nat 600 joystick 1 0\nat 1000 joystick 0 -1\nat 1000 joystick 1 -1\nat 1200 joystick 0 1\nat 1200 joystick 1 1\nat 1400 joystick 0 0\nat 1400 joystick 1 0\nat 1800 button 0 down\nat 1900 button 0 up\nat 2000 screenshot calibrated.png\nat 2500 key Esc\n'
pulses='at 100 ppm 1500 1500 1500 1500 1500 1500 1500 1500\nat 300 screenshot centre.png\nat 400 ppm 1000 2000 1200 1800 1500 1500 1500 1500\nat 600 screenshot moved.png\nat 800 ppm\nat 3500 screenshot lost.png\nat 3600 key Esc\n'

# name | program | setup | environment | arguments | script
cases=(
  "help|skyrig|-||--help|"
  "options|skyrig|-||-?|"
  "first-start|skyrig|-|||at 300 screenshot logo.png\nat 2000 screenshot logo2.png\nat 2500 key Esc\nat 3000 screenshot setup.png\nat 3500 key Esc\n"
  "flight|skyrig|keyboard||-q --audio-out=flight.wav|at 50 screenshot first.png\n${take_off}at 4500 key h\nat 5000 screenshot flight.png\nat 9000 screenshot far.png\nat 9200 key Esc\n"
  "gusts|skyrig|keyboard|SKYRIG_WIND=6,270,2,0|-q --audio-out=wind.wav|${take_off}at 6000 screenshot gusts.png\nat 12000 screenshot later.png\nat 12500 key Esc\n"
  "thermals|skyrig|keyboard|SKYRIG_WIND=3,90,0,3|-q|${take_off}at 6000 screenshot thermals.png\nat 12000 screenshot later.png\nat 12500 key Esc\n"
  "bad-model|skyrig|keyboard||-q BROKEN|at 3000 key Esc\n"
  "glider|skyrig|keyboard||-q GLIDER|${take_off}at 3000 key Left\nat 3400 screenshot glider.png\nat 6000 key Esc\n"
  "calibration|skyrig|keyboard||-s -q|$calibrate"
  "setup|skyrig|keyboard||-s --audio-out=setup.wav|at 300 screenshot menu.png\nat 400 key Down\nat 500 key Down\nat 600 key Enter\nat 700 screenshot chosen.png\nat 800 key Esc\nat 1500 key Esc\nat 2500 key Esc\n"
  "txtest|txtest|-||--audio-out=tx.wav|$pulses"
  "txtest-keys|txtest|-|||at 200 key Up\nat 300 screenshot up.png\nat 600 text H\nat 700 screenshot h.png\nat 1000 text Q\n"
)

failed=0
ran=0
for entry in "${cases[@]}"; do
  IFS='|' read -r name program setup environment arguments script <<<"$entry"
  if [ $# -gt 0 ] && [[ " $* " != *" $name "* ]]; then continue; fi
  ran=$((ran + 1))
  for side in native wasm; do
    dir=$scratch/$name/$side
    rm -rf "$dir"
    mkdir -p "$dir"
    cp "$native"/skyrig.res "$native"/*.POL "$native"/*.FM "$dir"/
    [ "$setup" = - ] || setup_file "$setup" >"$dir/skyrig.cfg"
    # A model cut off in the middle: its loader's error, not a crash.
    head -c 700 "$native/SPORT.POL" >"$dir/BROKEN.POL"
    cp "$native/SPORT.FM" "$dir/BROKEN.FM"
    input=()
    if [ -n "$script" ]; then
      printf "$script" >"$dir/script.txt"
      input=(--input=script.txt)
    fi
    if [ $side = native ]; then run=("$native/$program"); else run=(node "$wasm/$program-node.js"); fi
    # shellcheck disable=SC2086 # the arguments and the environment are words
    (cd "$dir" && env $environment "${run[@]}" --headless "${input[@]}" $arguments >stdout.txt 2>stderr.txt
     echo $? >status.txt) || true
  done
  differences=$(diff -r "$scratch/$name/native" "$scratch/$name/wasm" 2>&1 | sed 's/^/    /') || true
  files=$(cd "$scratch/$name/native" && ls | grep -Ev '\.(POL|FM|res)$' | tr '\n' ' ')
  if [ -n "$differences" ]; then
    echo "FAIL $name: the WebAssembly run differs from the native one"
    echo "$differences"
    failed=$((failed + 1))
  else
    echo "ok   $name (status $(cat "$scratch/$name/native/status.txt"); $files)"
  fi
done
[ $ran -gt 0 ] || { echo "node-goldens: no case named $*" >&2; exit 2; }
if [ $failed -gt 0 ]; then
  echo "node-goldens: $failed of $ran cases differ"
  exit 1
fi
echo "node-goldens: all $ran cases are byte for byte the same"
