#!/usr/bin/env bash
# Writes docs/benchmarks.md: the benchmarks (Google Benchmark) each as a
# ratio to its yardstick measured in the same run, the instructions one
# frame of the simulator costs (callgrind), the CPU share of skyrig and of
# TEST in the window (under Xvfb), the wall time of a 60-second
# headless flight, and the wall time and memory of long flights written to
# videos (scripts/video-length-bench.sh; SKYRIG_VIDEO_LENGTHS for other
# lengths than 150 1200 4800). Builds optimised into build/bench.
#
#   scripts/bench-report.sh [OUTPUT]       (default docs/benchmarks.md)
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs/benchmarks.md}
jobs=${SKYRIG_JOBS:-$(nproc)}
build=build/bench
scripts/deps.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSKYRIG_TESTS=ON -DSKYRIG_BENCH=ON >/dev/null
cmake --build "$build" -j"$jobs" --target bench_frame bench_flight bench_draw bench_image bench_window bench_sound_latency \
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

load=$(cut -d' ' -f1-3 /proc/loadavg)  # other work on the machine moves the figures
# --- Google Benchmark: cpu time of each benchmark, in ns, by name.
declare -A ns
run_bench() {  # binary, the benchmarks of it (a filter)
  local csv
  csv=$(cd "$fly" && "../tests/bench/$1" --benchmark_filter="$2" --benchmark_format=csv --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true 2>/dev/null)
  while IFS=, read -r name _ _ cpu unit _; do
    name=${name//\"/}
    [[ $name == *_median ]] || continue
    name=${name%_median}
    case $unit in ns) f=1 ;; us) f=1000 ;; ms) f=1000000 ;; s) f=1000000000 ;; *) continue ;; esac
    ns[$name]=$(awk -v c="$cpu" -v f="$f" 'BEGIN { printf "%.1f", c * f }')
  done <<<"$csv"
}
run_bench bench_frame 'BM_(FramePass|TwoPictureMemcpys)$'
run_bench bench_frame 'BM_FramePassInTheAir/'
run_bench bench_flight 'BM_FlightStep(InFlight|InWindGustsAndThermals)$'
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

# --- Instructions per frame: two flights under callgrind, 10 and 20 virtual
# seconds; the difference is 10 s of flying, 700 frames at 70 a second.
instructions() {
  (cd "$field" && valgrind --tool=callgrind --callgrind-out-file=/dev/null "$fly/skyrig" -q --headless \
    --input="$1" 2>&1 >/dev/null) | sed -n 's/.*Collected : \([0-9]*\).*/\1/p' | tail -1
}
i10=$(instructions f10.txt)
i20=$(instructions f20.txt)
per_frame=$(awk -v a="$i10" -v b="$i20" 'BEGIN { printf "%.0f", (b - a) / 700 }')

# --- Wall time of a 60-second headless flight (the best of three).
wall=$(for _ in 1 2 3; do
  (cd "$field" && /usr/bin/env time -f %e "$fly/skyrig" -q --headless --input=f60.txt 2>&1 >/dev/null | tail -1)
done | sort -n | head -1)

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
  fm_load_quiet=$(cut -d' ' -f1-3 /proc/loadavg)
  fm_quiet=$(fm 0)
  fm_load_busy=$(cut -d' ' -f1-3 /proc/loadavg)
  fm_loaded=$(fm 1)
fi

# --- CPU share in the window, under Xvfb, of the program running on: the
# CPU time of a 20-second run less that of a 4-second one (start-up, the
# window's opening and the archive's reading are in both), over the wall
# time between them.
cputime() {  # command line in $field: "cpu wall" seconds it took
  local t
  t=$(cd "$field" && DISPLAY=$display SDL_AUDIODRIVER=$audio_driver XAUTHORITY=/dev/null \
    /usr/bin/env time -f '%U %S %e' "$@" 2>&1 >/dev/null | tail -1)
  awk -v t="$t" 'BEGIN { split(t, r, " "); printf "%.3f %.3f", r[1] + r[2], r[3] }'
}
share() {  # the short run's script, the long run's script, the command line before --input
  local short long a b
  short=$1 long=$2
  shift 2
  a=$(cputime "$@" --input="$short")
  b=$(cputime "$@" --input="$long")
  awk -v a="$a" -v b="$b" 'BEGIN { split(a, x, " "); split(b, y, " "); printf "%.1f", 100 * (y[1] - x[1]) / (y[2] - x[2]) }'
}
audio_driver=dummy
cpu_skyrig=n/a cpu_txtest=n/a cpu_server=n/a picture_share=n/a
if command -v Xvfb >/dev/null; then
  exec 3< <(Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp 2>/dev/null & echo "pid $!")
  read -r _ xvfb_pid <&3
  read -r number <&3
  display=:$number
  for end in 4 20; do
    printf 'at 200 key F4\nat %d key Esc\n' $((end * 1000)) >"$field/w$end.txt"
    printf 'at 100 ppm 1500 1500 1500 1500 1500 1500 1500 1500\nat %d key Esc\n' $((end * 1000)) >"$field/t$end.txt"
  done
  cpu_skyrig=$(share w4.txt w20.txt "$fly/skyrig" -q)
  cpu_txtest=$(share t4.txt t20.txt "$fly/txtest" --ppm=off)
  if [[ $server == yes ]]; then
    audio_driver=pulseaudio
    cpu_server=$(share w4.txt w20.txt "$fly/skyrig" -q)
    audio_driver=dummy
  fi
  # The picture's share: a frame of flight shown at 960 x 720 on this X
  # server (BM_ShowFlightFrame/0), 70 frames a second.
  ns_frame=$(cd "$fly" && DISPLAY=$display XAUTHORITY=/dev/null ../tests/bench/bench_window \
    --benchmark_filter='BM_ShowFlightFrame/0$' --benchmark_format=csv 2>/dev/null |
    awk -F, '/BM_ShowFlightFrame/ { f = $5 == "us" ? 1000 : ($5 == "ms" ? 1e6 : 1); printf "%.0f", $4 * f }')
  picture_share=$(awk -v a="${ns_frame:-0}" 'BEGIN { printf "%.1f", a * 70 / 1e7 }')
fi

# --- The window's latency end to end (scripts/latency.sh), and a
# ten-minute flight on a loaded machine for the sound's underruns
# (scripts/sound-soak.sh; SKYRIG_SOAK_SECONDS to change its length): 12 of
# the cores kept busy unless SKYRIG_BUSY_CORES says otherwise, a load
# average in the teens with the rest of the machine's work, as a loaded
# machine is met, not every core saturated.
stop_server
latency_load=$(cut -d' ' -f1-3 /proc/loadavg)
latency_table=$(scripts/latency.sh 200 | sed -n '/^|/p')
soak_line=$(SKYRIG_BUSY_CORES=${SKYRIG_BUSY_CORES:-12} scripts/sound-soak.sh "${SKYRIG_SOAK_SECONDS:-600}" | tail -1)

# --- Long flights to .mp4, silent and with FM (scripts/video-length-bench.sh).
# shellcheck disable=SC2086 # the lengths are words
video_lengths=$(SKYRIG_BENCH_BUILD=$build scripts/video-length-bench.sh ${SKYRIG_VIDEO_LENGTHS:-150 1200 4800})

cpu=$(sed -n 's/^model name[^:]*: //p' /proc/cpuinfo | head -1)
mkdir -p "$(dirname "$out")"
cat >"$out" <<REPORT
# Benchmarks

Written by \`scripts/bench-report.sh\` from the optimised build
(\`build/bench\`, Release) on $cpu, $(nproc) CPUs, at commit
$(git rev-parse --short HEAD). Each figure is set against its yardstick,
measured in the same run on the same machine, so the ratios hold from one
computer to another where the times do not. Times are the median CPU time
of five runs. The load average when the run began was $load: on a busy
machine the ratios move too, as the two sides of one do not run at the same
moment.

| what | time | yardstick | its time | ratio |
|---|---|---|---|---|
| one pass of the frame loop (\`BM_FramePass\`) | $(us BM_FramePass) us | two copies of a 64 000-byte picture (\`BM_TwoPictureMemcpys\`) | $(us BM_TwoPictureMemcpys) us | $(ratio BM_FramePass BM_TwoPictureMemcpys) |
| a pass of the frame loop in 5 m/s, gusts 3, thermals 3 (\`BM_FramePassInTheAir/1\`) | $(us BM_FramePassInTheAir/1) us | the same pass in calm air (\`BM_FramePassInTheAir/0\`) | $(us BM_FramePassInTheAir/0) us | $(ratio BM_FramePassInTheAir/1 BM_FramePassInTheAir/0) |
| a flight step with the air's work (\`BM_FlightStepInWindGustsAndThermals\`) | $(us BM_FlightStepInWindGustsAndThermals) us | the bare flight step (\`BM_FlightStepInFlight\`) | $(us BM_FlightStepInFlight) us | $(ratio BM_FlightStepInWindGustsAndThermals BM_FlightStepInFlight) |
| span fill of the viewport (\`BM_DrawSpansViewport\`) | $(us BM_DrawSpansViewport) us | \`memset\` of the same rows (\`BM_MemsetViewport\`) | $(us BM_MemsetViewport) us | $(ratio BM_DrawSpansViewport BM_MemsetViewport) |
| short spans (\`BM_DrawSpansShort\`) | $(us BM_DrawSpansShort) us | \`memset\` of the same spans (\`BM_MemsetShort\`) | $(us BM_MemsetShort) us | $(ratio BM_DrawSpansShort BM_MemsetShort) |
| LZW decoding of the sky picture (\`BM_SkyLzwDecode\`) | $(us BM_SkyLzwDecode) us | giflib decoding the same picture (\`BM_SkyGiflibDecode\`) | $(us BM_SkyGiflibDecode) us | $(ratio BM_SkyLzwDecode BM_SkyGiflibDecode) |

## The whole program

| what | figure |
|---|---|
| instructions per frame of a flight (callgrind, \`skyrig -q --headless\`, 10 s of flying at 70 frames a second) | $per_frame |
| wall time of a 60-second headless flight (\`skyrig -q --headless\`, the best of three) | $wall s |
| CPU share of \`skyrig -q\` flying at full throttle in the window under Xvfb, with FM sound (16 s after start-up) | $cpu_skyrig % of one CPU |
| CPU share of \`skyrig -q\` as above, the sound through a sound server (pulseaudio's null sink; its client thread included) | $cpu_server % of one CPU |
| of it, the sound: the engine at full throttle through the mixer, libadplug's Nuked emulator and the resampler (\`BM_EngineSound/0\`) | $sound_share % of one CPU |
| of it, the picture: a frame of flight shown at 960 x 720 on the window surface under Xvfb, 70 a second (\`BM_ShowFlightFrame/0\`) | $picture_share % of one CPU |
| CPU share of \`txtest\` in the window under Xvfb (16 s after start-up) | $cpu_txtest % of one CPU |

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
echo "bench-report: wrote $out" >&2
