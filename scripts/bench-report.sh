#!/usr/bin/env bash
# Writes docs/benchmarks.md: the benchmarks (Google Benchmark) each as a
# ratio to its yardstick measured in the same run, the instructions one
# frame of the simulator costs (callgrind), a frame of flight against what
# a long headless flight costs more than a short one, frame for frame, the
# CPU share of skyrig, of TEST and of CRRCSim (Debian's crrcsim, when
# installed) in the window (under Xvfb) with the sound server's beside
# them, the threads each runs, the wall time of a 60-second headless
# flight, and the wall time and memory of long flights written to
# videos (scripts/video-length-bench.sh; SKYRIG_VIDEO_LENGTHS for other
# lengths than 150 1200 4800). Builds optimised into build/bench. Every
# figure carries the load average when it was measured: the machine may
# be shared.
#
#   scripts/bench-report.sh [OUTPUT]       (default docs/benchmarks.md)
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs/benchmarks.md}
jobs=${SKYRIG_JOBS:-$(nproc)}
build=build/bench
scripts/deps.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSKYRIG_TESTS=ON -DSKYRIG_BENCH=ON >/dev/null
cmake --build "$build" -j"$jobs" --target bench_frame bench_flight bench_flight_frame bench_draw bench_image bench_window bench_sound_latency \
  skyrig txtest_program skyrig_res soak_script
root=$PWD
fly=$root/$build/fly
work=$(mktemp -d "${TMPDIR:-/tmp}/skyrig-bench.XXXXXX")
xvfb_pid=
cleanup() {
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
# Ended by a signal, the script still stops its X server and programs.
trap 'exit 143' TERM INT HUP

load=$(cut -d' ' -f1-3 /proc/loadavg)  # other work on the machine moves the figures
loadavg() { cut -d' ' -f1-3 /proc/loadavg; }
# --- Google Benchmark: cpu time of each benchmark, in ns, by name, and the
# load average when its binary began.
declare -A ns bload
run_bench() {  # binary, the benchmarks of it (a filter)
  local csv l
  l=$(loadavg)
  csv=$(cd "$fly" && "../tests/bench/$1" --benchmark_filter="$2" --benchmark_format=csv --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true 2>/dev/null)
  while IFS=, read -r name _ _ cpu unit _; do
    name=${name//\"/}
    [[ $name == *_median ]] || continue
    name=${name%_median}
    case $unit in ns) f=1 ;; us) f=1000 ;; ms) f=1000000 ;; s) f=1000000000 ;; *) continue ;; esac
    ns[$name]=$(awk -v c="$cpu" -v f="$f" 'BEGIN { printf "%.1f", c * f }')
    bload[$name]=$l
  done <<<"$csv"
}
run_bench bench_frame 'BM_(FramePass|TwoPictureMemcpys)$'
run_bench bench_frame 'BM_FramePassInTheAir/'
run_bench bench_flight 'BM_FlightStep(InFlight|InWindGustsAndThermals)$'
run_bench bench_flight_frame 'BM_FlightFrame$'
run_bench bench_draw 'BM_(DrawSpans|Memset)(Viewport|Short)$'
run_bench bench_image 'BM_Sky(Lzw|Giflib)Decode$'
# A benchmark's user counter, by the benchmark's name and the counter's.
counter() {  # binary, filter, benchmark name, counter name
  (cd "$fly" && "../tests/bench/$1" --benchmark_filter="$2" --benchmark_format=csv 2>/dev/null) |
    awk -F, -v want="$3" -v key="$4" 'NR == 1 { for (i = 1; i <= NF; ++i) col[$i] = i; next }
      { name = $1; gsub(/"/, "", name); if (name == want && (("\"" key "\"") in col)) { printf "%.1f", $col["\"" key "\""]; exit } }'
}
ratio() { awk -v a="${ns[$1]}" -v b="${ns[$2]}" 'BEGIN { printf "%.2f", a / b }'; }
us() { awk -v a="${ns[$1]}" 'BEGIN { printf "%.1f", a / 1000 }'; }

# --- A flying field: the ready-to-fly folder's archive and trainer, a
# setup that flies with the keyboard and the FM chip (the soak's).
field=$work/field
mkdir -p "$field"
source scripts/flight-field.sh
flight_field "$fly" "$field"
flight_script 10 >"$field/f10.txt"
flight_script 20 >"$field/f20.txt"
flight_script 60 >"$field/f60.txt"
flight_script 610 >"$field/f610.txt"

# --- Instructions per frame: two flights under callgrind, 10 and 20 virtual
# seconds; the difference is 10 s of flying, 700 frames at 70 a second.
instructions() {  # script, the profile's file
  (cd "$field" && valgrind --tool=callgrind --callgrind-out-file="$2" "$fly/skyrig" -q --headless \
    --input="$1" 2>&1 >/dev/null) | sed -n 's/.*Collected : \([0-9]*\).*/\1/p' | tail -1
}
callgrind_load=$(loadavg)
i10=$(instructions f10.txt "$work/f10.callgrind")
i20=$(instructions f20.txt "$work/f20.callgrind")
# Where a frame's instructions go: each function's own, in the 20-second
# flight less the 10-second one, per frame, the largest first.
own() { callgrind_annotate --inclusive=no --threshold=100 "$1" 2>/dev/null |
  awk '/^ *[0-9,]+ +\(/ { n = $1; gsub(",", "", n); sub(/^ *[0-9,]+ +\( *[0-9.]+%\) +/, ""); sub(/ \[[^]]*\]$/, "")
    sub(/^[^:]*:/, ""); sub(/\(.*$/, ""); if ($0 != "PROGRAM TOTALS") print n "\t" $0 }'; }
profile=$({ own "$work/f10.callgrind" | sed 's/^/-/'; own "$work/f20.callgrind"; } |
  awk -F '\t' '{ d[$2] += $1 } END { for (k in d) if (d[k] > 0) printf "%.0f\t%s\n", d[k] / 700, k }' |
  sort -rn | head -14 |
  awk -F '\t' -v f="$(((i20 - i10) / 700))" '{ printf "| `%s` | %d | %.1f %% |\n", $2, $1, 100 * $1 / f }')
per_frame=$(awk -v a="$i10" -v b="$i20" 'BEGIN { printf "%.0f", (b - a) / 700 }')

# --- Wall time of a 60-second headless flight (the best of three).
wall_load=$(loadavg)
wall=$(for _ in 1 2 3; do
  (cd "$field" && /usr/bin/env time -f %e "$fly/skyrig" -q --headless --input=f60.txt 2>&1 >/dev/null | tail -1)
done | sort -n | head -1)

# --- What a frame of flight costs: the CPU time of a 610-second headless
# flight less that of a 10-second one (the best of three each), over the
# 600 s of frames between them, at 70 a second.
flight_cpu() {  # script: the least CPU time of three runs, in seconds
  for _ in 1 2 3; do
    (cd "$field" && /usr/bin/env time -f '%U %S' "$fly/skyrig" -q --headless --input="$1" 2>&1 >/dev/null | tail -1)
  done | awk '{ print $1 + $2 }' | sort -n | head -1
}
frame_load=$(loadavg)
c10=$(flight_cpu f10.txt)
c610=$(flight_cpu f610.txt)
flight_frame_us=$(awk -v a="$c10" -v b="$c610" 'BEGIN { printf "%.1f", (b - a) * 1e6 / (600 * 70) }')
flight_fit=$(awk -v a="${ns[BM_FlightFrame]:-0}" -v b="$flight_frame_us" 'BEGIN { printf "%+.0f", (b > 0 ? 100 * (a / 1000 - b) / b : 0) }')

# --- The sound's share of a core: a second of the engine at full throttle
# through the mixer, libadplug's Nuked emulator at the chip's rate and the
# resampler to the device's (BM_EngineSound/0, the time a second takes).
run_bench bench_window 'BM_EngineSound/0$'
sound_share=$(awk -v a="${ns[BM_EngineSound/0]:-0}" 'BEGIN { printf "%.1f", a / 1e7 }')

# --- A sound server of the run's own with a null sink, when pulseaudio is
# installed: its clock paces the device as a sound card's does (SDL's dummy
# device runs on a timer of whole milliseconds, and so fast).
server=no
if command -v pulseaudio >/dev/null; then
  export XDG_RUNTIME_DIR=$work/run
  mkdir -m 700 "$XDG_RUNTIME_DIR"
  pulseaudio -n --daemonize=yes --exit-idle-time=-1 --load="module-null-sink sink_name=null rate=44100" \
    --load=module-native-protocol-unix --load=module-always-sink 2>/dev/null && server=yes
fi
stop_server() { [[ $server == yes ]] && pulseaudio --kill 2>/dev/null || true; }
trap 'stop_server; cleanup' EXIT

# --- An FM register write to the samples leaving for the device, in the
# window frontend (bench_sound_latency), quiet and with every core busy.
fm_quiet="n/a" fm_loaded="n/a"
if [[ $server == yes ]]; then
  fm() {  # the benchmark's argument: "median ms, 95th percentile ms, underruns"
    local row
    row=$(cd "$fly" && SDL_AUDIODRIVER=pulseaudio "../tests/bench/bench_sound_latency" \
      --benchmark_filter="BM_FmWriteToDevice/$1/" --benchmark_format=csv 2>/dev/null |
      awk -F, 'NR == 1 { for (i = 1; i <= NF; ++i) col[$i] = i; next }
        { printf "%.1f ms median, %.1f ms at the 95th percentile, %d of %d heard, %d underruns; the device took %.0f samples a second of its 44100",
            $col["\"median_ms\""], $col["\"p95_ms\""], $col["\"heard\""], $col["\"heard\""] + $col["\"lost\""],
            $col["\"underruns\""], $col["\"device_rate\""] }')
    echo "${row:-n/a}"
  }
  fm_load_quiet=$(loadavg)
  fm_quiet=$(fm 0)
  fm_load_busy=$(loadavg)
  fm_loaded=$(fm 1)
fi

# --- CPU share in the window, under Xvfb, of the program running on: the
# CPU time of a 20-second run less that of a 4-second one (start-up, the
# window's opening and the archive's reading are in both), over the wall
# time between them; the sound server's daemon (when the sound goes
# through it) likewise, from its own CPU time over each run. Three times:
# the median, and the least and the most.
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null || echo 0; }  # a process's CPU time, 1/100 s
server_pid() { cat "$XDG_RUNTIME_DIR/pulse/pid" 2>/dev/null || true; }
cputime() {  # command line in $field: "cpu wall server-cpu" seconds it took
  local t s0 s1 sp
  sp=$([[ $audio_driver == pulseaudio ]] && server_pid)
  s0=$([[ -n $sp ]] && ticks "$sp" || echo 0)
  t=$(cd "$field" && DISPLAY=$display SDL_AUDIODRIVER=$audio_driver XAUTHORITY=/dev/null \
    /usr/bin/env time -f '%U %S %e' "$@" 2>&1 >/dev/null | tail -1)
  s1=$([[ -n $sp ]] && ticks "$sp" || echo 0)
  awk -v t="$t" -v s=$((s1 - s0)) 'BEGIN { split(t, r, " "); printf "%.3f %.3f %.3f", r[1] + r[2], r[3], s / 100 }'
}
median3() {  # three numbers: "median (least to most)"
  printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { printf "%.1f (%.1f to %.1f)", v[2], v[1], v[3] }'
}
share() {  # the short run's script, the long run's script, the command line before --input: "program% server%"
  local short long a b p=() q=()
  short=$1 long=$2
  shift 2
  for _ in 1 2 3; do
    a=$(cputime "$@" --input="$short")
    b=$(cputime "$@" --input="$long")
    p+=("$(awk -v a="$a" -v b="$b" 'BEGIN { split(a, x, " "); split(b, y, " "); printf "%.2f", 100 * (y[1] - x[1]) / (y[2] - x[2]) }')")
    q+=("$(awk -v a="$a" -v b="$b" 'BEGIN { split(a, x, " "); split(b, y, " "); printf "%.2f", 100 * (y[3] - x[3]) / (y[2] - x[2]) }')")
  done
  echo "$(median3 "${p[@]}") % of one CPU|$(median3 "${q[@]}") %"
}
# The threads a program runs 3 s into a 6-second run (the window open, the
# sound and the line input started).
threads() {  # the run's script, the command line before --input
  local pid n script=$1
  shift
  (cd "$field" && DISPLAY=$display SDL_AUDIODRIVER=$audio_driver XAUTHORITY=/dev/null exec "$@" --input="$script" \
    >/dev/null 2>&1) &
  pid=$!
  sleep 3
  n=$(ls "/proc/$pid/task" 2>/dev/null | wc -l)
  wait "$pid" || true
  echo "$n"
}
# CRRCSim on the same X server, started as a pilot starts it (its own
# settings in a fresh home folder): its CPU time from 8 s after start-up
# over the 16 s after, three times; and its threads.
crrcsim_share() {
  local pid a b p=() n=0
  for _ in 1 2 3; do
    mkdir -p "$work/crrcsim-home"
    (cd "$work/crrcsim-home" && HOME=$work/crrcsim-home DISPLAY=$display SDL_AUDIODRIVER=$audio_driver \
      XAUTHORITY=/dev/null exec crrcsim >/dev/null 2>&1) &
    pid=$!
    sleep 8
    a=$(ticks "$pid")
    n=$(ls "/proc/$pid/task" 2>/dev/null | wc -l)
    sleep 16
    b=$(ticks "$pid")
    kill -KILL "$pid" 2>/dev/null || true  # it takes no SIGTERM
    wait "$pid" 2>/dev/null || true
    p+=("$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.2f", (b - a) / 16 }')")
  done
  echo "$(median3 "${p[@]}") % of one CPU|$n"
}
PATH=$PATH:/usr/games  # where Debian puts CRRCSim
audio_driver=dummy
na="n/a|n/a"
cpu_skyrig=$na cpu_txtest=$na cpu_listen=$na cpu_server=$na cpu_listen_server=$na cpu_crrcsim=$na
threads_skyrig=n/a threads_txtest=n/a picture_share=n/a
load_skyrig=n/a load_txtest=n/a load_listen=n/a load_server=n/a load_listen_server=n/a load_crrcsim=n/a
load_picture=n/a
if command -v Xvfb >/dev/null; then
  exec 3< <(Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp 2>/dev/null & echo "pid $!")
  read -r _ xvfb_pid <&3
  read -r number <&3
  display=:$number
  for end in 4 20; do
    printf 'at 200 key F4\nat %d key Esc\n' $((end * 1000)) >"$field/w$end.txt"
    printf 'at 100 ppm 1500 1500 1500 1500 1500 1500 1500 1500\nat %d key Esc\n' $((end * 1000)) >"$field/t$end.txt"
    printf 'at %d key Esc\n' $((end * 1000)) >"$field/l$end.txt"
  done
  load_skyrig=$(loadavg)
  cpu_skyrig=$(share w4.txt w20.txt "$fly/skyrig" -q)
  load_txtest=$(loadavg)
  cpu_txtest=$(share t4.txt t20.txt "$fly/txtest" --ppm=off)
  load_listen=$(loadavg)
  cpu_listen=$(share l4.txt l20.txt "$fly/txtest" --ppm=audio)
  printf 'at 200 key F4\nat 6000 key Esc\n' >"$field/w6.txt"
  printf 'at 6000 key Esc\n' >"$field/l6.txt"
  threads_skyrig=$(threads w6.txt "$fly/skyrig" -q)
  threads_txtest=$(threads l6.txt "$fly/txtest" --ppm=audio)
  if command -v crrcsim >/dev/null; then
    load_crrcsim=$(loadavg)
    cpu_crrcsim=$(crrcsim_share)
  fi
  if [[ $server == yes ]]; then
    audio_driver=pulseaudio
    load_server=$(loadavg)
    cpu_server=$(share w4.txt w20.txt "$fly/skyrig" -q)
    load_listen_server=$(loadavg)
    cpu_listen_server=$(share l4.txt l20.txt "$fly/txtest" --ppm=audio)
    audio_driver=dummy
  fi
  # The picture's share: a frame of flight shown at 960 x 720 on this X
  # server (BM_ShowFlightFrame/0), 70 frames a second.
  load_picture=$(loadavg)
  ns_frame=$(cd "$fly" && DISPLAY=$display XAUTHORITY=/dev/null ../tests/bench/bench_window \
    --benchmark_filter='BM_ShowFlightFrame/0$' --benchmark_format=csv 2>/dev/null |
    awk -F, '/BM_ShowFlightFrame/ { f = $5 == "us" ? 1000 : ($5 == "ms" ? 1e6 : 1); printf "%.0f", $4 * f }')
  picture_share=$(awk -v a="${ns_frame:-0}" 'BEGIN { printf "%.1f", a * 70 / 1e7 }')
fi
program() { echo "${1%%|*}"; }  # a share's program part
daemon() { echo "${1#*|}"; }    # its sound server's part

# --- The window's latency end to end (scripts/latency.sh), and a
# ten-minute flight on a loaded machine for the sound's underruns
# (scripts/sound-soak.sh; SKYRIG_SOAK_SECONDS to change its length): 12 of
# the cores kept busy unless SKYRIG_BUSY_CORES says otherwise, a load
# average in the teens with the rest of the machine's work, as a loaded
# machine is met, not every core saturated.
stop_server
latency_load=$(loadavg)
latency_table=$(scripts/latency.sh 200 | sed -n '/^|/p')
soak_line=$(SKYRIG_BUSY_CORES=${SKYRIG_BUSY_CORES:-12} scripts/sound-soak.sh "${SKYRIG_SOAK_SECONDS:-600}" | tail -1)

# --- Long flights to .mp4, silent and with FM (scripts/video-length-bench.sh).
# shellcheck disable=SC2086 # the lengths are words
video_lengths=$(SKYRIG_BENCH_BUILD=$build scripts/video-length-bench.sh ${SKYRIG_VIDEO_LENGTHS:-150 1200 4800})

cpu=$(sed -n 's/^model name[^:]*: //p' /proc/cpuinfo | head -1)
mkdir -p "$(dirname "$out")"
# The browser's figures are measured apart (node tests/web/figures.mjs, after
# scripts/web.sh --build-only): their section of the report is kept as it is.
browser_section=""
[ -f "$out" ] && browser_section=$(sed -n '/^## In the browser$/,$p' "$out")
cat >"$out" <<REPORT
# Benchmarks

Written by \`scripts/bench-report.sh\` from the optimised build
(\`build/bench\`, Release) on $cpu, $(nproc) CPUs, at commit
$(git rev-parse --short HEAD). Each figure is set against its yardstick,
measured in the same run on the same machine, so the ratios hold from one
computer to another where the times do not. Times are the median CPU time
of five runs. Each figure gives the load average when it was measured (the
run began at $load): the machine may be shared, and on a busy machine the
ratios move too, as the two sides of one do not run at the same moment,
and the processor's clock runs lower.

| what | time | yardstick | its time | ratio | load average |
|---|---|---|---|---|---|
| a frame of flight (\`BM_FlightFrame\`: the build's trainer, keyboard and FM, the headless frontend serving a headless run's flight script) | $(us BM_FlightFrame) us | two copies of a 64 000-byte picture (\`BM_TwoPictureMemcpys\`) | $(us BM_TwoPictureMemcpys) us | $(ratio BM_FlightFrame BM_TwoPictureMemcpys) | ${bload[BM_FlightFrame]:-n/a} |
| the same, from two headless flights (\`skyrig -q --headless\`, 610 s less 10 s of the same script, the least CPU time of three each, over 42 000 frames) | $flight_frame_us us | the benchmark above | $(us BM_FlightFrame) us | $flight_fit % | $frame_load |
| one pass of the frame loop in the tests' flying field (\`BM_FramePass\`: a small box-bodied airplane, no frontend) | $(us BM_FramePass) us | two copies of a 64 000-byte picture (\`BM_TwoPictureMemcpys\`) | $(us BM_TwoPictureMemcpys) us | $(ratio BM_FramePass BM_TwoPictureMemcpys) | ${bload[BM_FramePass]:-n/a} |
| a pass of the frame loop in 5 m/s, gusts 3, thermals 3 (\`BM_FramePassInTheAir/1\`) | $(us BM_FramePassInTheAir/1) us | the same pass in calm air (\`BM_FramePassInTheAir/0\`) | $(us BM_FramePassInTheAir/0) us | $(ratio BM_FramePassInTheAir/1 BM_FramePassInTheAir/0) | ${bload[BM_FramePassInTheAir/1]:-n/a} |
| a flight step with the air's work (\`BM_FlightStepInWindGustsAndThermals\`) | $(us BM_FlightStepInWindGustsAndThermals) us | the bare flight step (\`BM_FlightStepInFlight\`) | $(us BM_FlightStepInFlight) us | $(ratio BM_FlightStepInWindGustsAndThermals BM_FlightStepInFlight) | ${bload[BM_FlightStepInWindGustsAndThermals]:-n/a} |
| span fill of the viewport (\`BM_DrawSpansViewport\`) | $(us BM_DrawSpansViewport) us | \`memset\` of the same rows (\`BM_MemsetViewport\`) | $(us BM_MemsetViewport) us | $(ratio BM_DrawSpansViewport BM_MemsetViewport) | ${bload[BM_DrawSpansViewport]:-n/a} |
| short spans (\`BM_DrawSpansShort\`) | $(us BM_DrawSpansShort) us | \`memset\` of the same spans (\`BM_MemsetShort\`) | $(us BM_MemsetShort) us | $(ratio BM_DrawSpansShort BM_MemsetShort) | ${bload[BM_DrawSpansShort]:-n/a} |
| LZW decoding of the sky picture (\`BM_SkyLzwDecode\`) | $(us BM_SkyLzwDecode) us | giflib decoding the same picture (\`BM_SkyGiflibDecode\`) | $(us BM_SkyGiflibDecode) us | $(ratio BM_SkyLzwDecode BM_SkyGiflibDecode) | ${bload[BM_SkyLzwDecode]:-n/a} |

Where a frame of flight goes (callgrind, the same two flights as the
instructions per frame below, each function's own instructions, the
largest first):

| function | instructions a frame | of the frame |
|---|---|---|
$profile

The frame pass is not brought within two picture copies, and cannot be
without drawing less: two picture-sized moves are the least of its work
(the backdrop's sky, mountains and ground into the back buffer, 304 x 192
bytes, and the back buffer's window to display memory at the present,
\`memmove\` and \`memset\` above), and the airplane is drawn over them:
its vertices projected (\`ProjectVertices\`), its faces prepared, sorted
and filled (\`PrepareModel\`, \`SortFaces\`, \`DrawFaces\`,
\`FillPolygon\`) and its shadow (\`PrepareShadow\`), about half the
frame, in the fixed-point arithmetic the pictures are made of: each is a
loop over the model's vertices or faces without waste, and any change to
its order or rounding would move a pixel of the golden pictures. The
port reads (\`pc::inp\`), the flight model, the controls and the sound's
register writes are a few per cent at most. Callgrind counts a string
move's every byte as an instruction, so its count per frame weighs the
copies more than their time does. The pass of the tests' flying field (\`BM_FramePass\`) draws a
small box-bodied airplane, which is why it missed half a frame of flight.

## The whole program

CPU shares in the window under Xvfb are the median of three measurements,
the least and the most in brackets; "the sound server" is pulseaudio's
daemon with a null sink, its share beside the program's: what the user
pays for the sound on top of the program's own.

| what | figure | the sound server | load average |
|---|---|---|---|
| instructions per frame of a flight (callgrind, \`skyrig -q --headless\`, 10 s of flying at 70 frames a second) | $per_frame | - | $callgrind_load |
| wall time of a 60-second headless flight (\`skyrig -q --headless\`, the best of three) | $wall s | - | $wall_load |
| CPU share of \`skyrig -q\` flying at full throttle in the window under Xvfb, with FM sound (16 s after start-up), the sound to SDL's dummy device | $(program "$cpu_skyrig") | - | $load_skyrig |
| CPU share of \`skyrig -q\` as above, the sound through the sound server (its client thread included) | $(program "$cpu_server") | $(daemon "$cpu_server") | $load_server |
| of it, the sound: the engine at full throttle through the mixer, libadplug's Nuked emulator and the resampler (\`BM_EngineSound/0\`) | $sound_share % of one CPU | - | ${bload[BM_EngineSound/0]:-n/a} |
| of it, the picture: a frame of flight shown at 960 x 720 on the window surface under Xvfb, 70 a second (\`BM_ShowFlightFrame/0\`) | $picture_share % of one CPU | - | $load_picture |
| CRRCSim (Debian's \`crrcsim\`) on the same X server, as it starts (16 s from 8 s after start-up), the sound to SDL's dummy device | $(program "$cpu_crrcsim") | - | $load_crrcsim |
| CPU share of \`txtest --ppm=off\` in the window under Xvfb (16 s after start-up), the sound to SDL's dummy device | $(program "$cpu_txtest") | - | $load_txtest |
| CPU share of \`txtest\` listening on the audio input (\`--ppm=audio\`, SDL's dummy devices, 16 s after start-up) | $(program "$cpu_listen") | - | $load_listen |
| the same, the sound and the audio input through the sound server (the null sink's monitor) | $(program "$cpu_listen_server") | $(daemon "$cpu_listen_server") | $load_listen_server |
| threads of \`skyrig -q\` flying in the window | $threads_skyrig | - | - |
| threads of \`txtest\` listening on the audio input in the window | $threads_txtest | - | - |
| threads of CRRCSim on the same X server | $(daemon "$cpu_crrcsim") | - | - |

## Long videos

Headless flights written to .mp4 at 320 x 240 (\`scripts/video-length-bench.sh\`),
each once with the sound choice None and once with the FM chip; peak memory
is the run's maximum resident set. A silent flight costs no more than one
with sound, and the time grows with the length alone.

$(sed -n '/^load average/s/^/The /p' <<<"$video_lengths").

$(sed -n '/^|/p' <<<"$video_lengths")

## Latency

| from | to | figures | goal |
|---|---|---|---|
| an FM register write (\`bench_sound_latency\`, the machine as it is: load average $fm_load_quiet) | the samples leaving for the device (a sound server's null sink) | $fm_quiet | at most 30 ms |
| the same with every core kept busy (load average $fm_load_busy before) | | $fm_loaded | at most 30 ms, no underruns |

End to end in the window under Xvfb (\`scripts/latency.sh\`, load average
$latency_load when it began), from the host's event to the first picture
that shows it, 200 events each:

$latency_table

A flight in the window on a loaded machine (\`scripts/sound-soak.sh\`):
${soak_line#sound-soak: }.

The CPU share includes the window frontend's work (the picture scaled to
the window's surface under Xvfb, and the sound mixed to SDL's dummy audio
device, or to a sound server); a real display with a GPU takes some of it.
The rest of the program's share is the emulated program itself and the
host's wake-ups and event fetches, one of each a picture.
REPORT
[ -z "$browser_section" ] || printf '\n%s\n' "$browser_section" >>"$out"
echo "bench-report: wrote $out" >&2
