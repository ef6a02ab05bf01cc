// What the window and the sound cost the host, as shares of one core.
//
// - BM_EngineSound: one second of the engine at full throttle through the
//   mixer, with each FM emulator (Nuked at the chip's rate and resampled,
//   the default; the fast one): the sound's share.
// - BM_ChipResampler: the resampler's part of that, alone.
// - BM_ShowFlightFrame: the window's picture, one frame of flight after
//   another (a moving airplane, the bars, the rest unchanged) and one
//   wholly new frame after another, shown at 960 x 720: at 70 frames a
//   second, the picture's share. On the X server named by DISPLAY, else on
//   SDL's dummy display (the conversion and scaling alone).
// - BM_WindowedFlight: `skyrig -q` flown in its window on a virtual X
//   server (Xvfb) with sound (SDL's dummy audio device) for ten seconds:
//   the whole process, the emulation included, and the same without a
//   sound device (no emulation). Skipped without Xvfb.
//
// The counter "core_%" is the share of one core.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/board/Audio.h"
#include "platform/board/Resampler.h"
#include "platform/dos/Bios.h"
#include "platform/frontends/sdl/WindowPicture.h"
#include "platform/machine/Machine.h"
#include "sound/Sound.h"
#include "support/SetupFixture.h"
#include "support/Xvfb.h"

namespace {

class NullSink : public pc::AudioSink {
 public:
  void write(const std::int16_t* mono, std::size_t frames) override { last = frames ? mono[frames - 1] : last; }
  std::int16_t last = 0;
};

void BM_EngineSound(benchmark::State& state) {
  pc::Machine::reset();
  pc::Machine& m = pc::Machine::get();
  m.opl2.useEmulator(state.range(0) ? pc::OplEmulator::Fast : pc::OplEmulator::Nuked);
  NullSink sink;
  m.audio.attach(&sink);
  ResetSound();
  SoundSetEnabled(1);
  SoundStart();
  EngineStart();
  EnginePitch(700);  // full throttle
  for (auto _ : state) {
    // A second of sound, rendered a millisecond at a time as the machine
    // does when it runs.
    for (int ms = 0; ms < 1000; ++ms) m.audio.renderTo(m.now() + pc::ClocksFromMilliseconds(ms + 1));
    m.advanceTo(m.now() + pc::ClocksFromMilliseconds(1000));
  }
  benchmark::DoNotOptimize(sink.last);
  m.audio.detach(&sink);
  ResetSound();
  pc::Machine::reset();
  state.SetLabel(state.range(0) ? "fast" : "nuked");
  // The time a second of sound takes, in per cent of a second.
  state.counters["core_%"] = benchmark::Counter(static_cast<double>(state.iterations()) / 100.0,
                                                benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EngineSound)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The resampler alone: a second of the chip's 49 716 Hz to 44 100 Hz.
void BM_ChipResampler(benchmark::State& state) {
  std::int16_t value = 0;
  pc::Resampler resampler(pc::OplSound::kChipRate, pc::Audio::kSampleRate, [&value](std::int16_t* out, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) out[i] = value = static_cast<std::int16_t>(value * 31 + 7);
  });
  std::vector<std::int16_t> out(45);
  for (auto _ : state) {
    for (int ms = 0; ms < 1000; ++ms) resampler.render(out.data(), ms % 10 == 0 ? 45 : 44);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["core_%"] = benchmark::Counter(static_cast<double>(state.iterations()) / 100.0,
                                                benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ChipResampler)->Unit(benchmark::kMillisecond);

// A flight's picture: sky above, ground below, an airplane of 24 x 10
// pixels crossing, a bar at the side that rises and falls.
void DrawFlightFrame(std::uint8_t* screen, int n) {
  if (n == 0) {
    for (int y = 0; y < 200; ++y) std::memset(screen + 320 * y, y < 60 ? 1 + y / 6 : 50 + (y & 1), 320);
  }
  const int x = 40 + (n * 3) % 240, y = 40 + (n / 7) % 20;
  for (int r = y - 2; r < y + 12; ++r) std::memset(screen + 320 * r + x - 4, r < 60 ? 1 + r / 6 : 50 + (r & 1), 32);
  for (int r = y; r < y + 10; ++r) std::memset(screen + 320 * r + x, 81, 24);
  const int bar = 100 + (n % 50);
  for (int r = 40; r < 190; ++r) screen[320 * r + 5] = r > 190 - bar / 2 ? 52 : 0;
}

void BM_ShowFlightFrame(benchmark::State& state) {
  const bool whole = state.range(0) != 0;
  if (!std::getenv("DISPLAY")) ::setenv("SDL_VIDEODRIVER", "dummy", 0);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  {
    pc::Machine::reset();
    pc::Machine& m = pc::Machine::get();
    pc::BiosSetVideoMode(0x13);
    for (int i = 0; i < 256; ++i)
      m.vga.setDac(i, {static_cast<std::uint8_t>(i & 63), static_cast<std::uint8_t>((i * 3) & 63),
                       static_cast<std::uint8_t>((i * 7) & 63)});
    pc::sdl::WindowPicture video;
    std::string error;
    if (!video.open("bench", 3, false, &error)) {
      state.SkipWithError(error.c_str());
    } else {
      std::uint8_t* screen = m.vga.graphics();
      DrawFlightFrame(screen, 0);
      video.show(m);
      int n = 1;
      for (auto _ : state) {
        if (whole)
          for (int i = 0; i < 64000; ++i) screen[i] = static_cast<std::uint8_t>(i / 320 + n);
        else
          DrawFlightFrame(screen, n);
        ++n;
        video.show(m);
      }
      state.SetLabel(std::string(video.accelerated() ? "accelerated" : "window surface") +
                     (whole ? ", every row new" : ", a frame of flight"));
      // At 70 frames a second.
      state.counters["core_%"] = benchmark::Counter(static_cast<double>(state.iterations()) / 7000.0,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }
    pc::Machine::reset();
  }
  SDL_Quit();
}
BENCHMARK(BM_ShowFlightFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The CPU time, user and system, that a run of `command` takes in its
// window from its fourth second to its fourteenth, in per cent of a core.
double WindowedRunShare(const std::string& folder, const std::string& display, const std::string& audio,
                        const std::string& extra) {
  pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(folder.c_str()) != 0) ::_exit(127);
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    ::setenv("DISPLAY", display.c_str(), 1);
    ::setenv("SDL_AUDIODRIVER", audio.c_str(), 1);
    ::setenv("XAUTHORITY", "/dev/null", 1);
    ::unsetenv("SDL_VIDEODRIVER");
    if (extra.empty())
      ::execl("./skyrig", "skyrig", "-q", "--input=flight.txt", nullptr);
    else
      ::execl("./skyrig", "skyrig", "-q", "--input=flight.txt", extra.c_str(), nullptr);
    ::_exit(127);
  }
  auto ticks = [pid] {
    std::FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    if (!f) return -1.0;
    char buffer[1024] = {};
    std::size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
    std::fclose(f);
    buffer[n] = 0;
    const char* p = std::strrchr(buffer, ')');
    unsigned long utime = 0, stime = 0;
    if (!p || std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime) != 2)
      return -1.0;
    return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
  };
  std::this_thread::sleep_for(std::chrono::seconds(4));
  const double a = ticks();
  std::this_thread::sleep_for(std::chrono::seconds(10));
  const double b = ticks();
  ::kill(pid, SIGTERM);
  ::waitpid(pid, nullptr, 0);
  return a < 0 || b < 0 ? -1 : (b - a) * 10.0;
}

void BM_WindowedFlight(benchmark::State& state) {
  if (!support::OnPath("Xvfb")) {
    state.SkipWithError("Xvfb is not installed");
    return;
  }
  // A fly folder of the build's files with a setup file: keyboard, FM sound.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("bench_window_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  for (const char* name : {"skyrig", "skyrig.res", "TRAINER.POL", "TRAINER.FM", "ACRO.POL", "ACRO.FM"})
    std::filesystem::copy_file(std::filesystem::path(SKYRIG_FLY_DIR) / name, folder / name,
                               std::filesystem::copy_options::overwrite_existing);
  support::SetupChoices choices;
  choices.soundChoice = support::kSoundFmChoice;
  support::WriteSetupFile(folder.string(), choices);
  std::FILE* script = std::fopen((folder / "flight.txt").c_str(), "w");
  if (script) {
    std::fputs("at 300 key F4\nat 60000 quit\n", script);
    std::fclose(script);
  }
  // The X server, on a display it picks.
  support::Xvfb xvfb;
  if (!xvfb.start()) {
    state.SkipWithError("Xvfb did not start");
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return;
  }
  const std::string display = xvfb.display();
  const int which = static_cast<int>(state.range(0));
  const char* labels[] = {"sound: nuked (the default)", "sound: --opl=fast", "no sound device"};
  double share = 0;
  for (auto _ : state) {
    share = WindowedRunShare(folder.string(), display, which == 2 ? "no-such-driver" : "dummy",
                             which == 1 ? "--opl=fast" : "");
    state.SetIterationTime(10);
  }
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  state.SetLabel(labels[which]);
  state.counters["core_%"] = share;
}
BENCHMARK(BM_WindowedFlight)->DenseRange(0, 2)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
