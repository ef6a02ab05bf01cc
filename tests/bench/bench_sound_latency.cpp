// How long an FM register write takes to leave the program for the audio
// device, in the window frontend, in real time: a program plays a 1 kHz
// tone at random moments of its frames (each picture shown at the retrace,
// as a flight does) and the frontend's device listener takes the host time
// at which the first buffer holding the tone is handed to the device. The
// device is SDL's default (a sound server when one runs); without one the
// benchmark says so and is skipped.
//
// BM_FmWriteToDevice/0 on the machine as it is, /1 with every core kept
// busy by spinning threads. Counters: the median and the 95th percentile
// of the latency in ms, the events heard and lost (none heard within half
// a second), the device's underruns over the run, and the samples the
// device took a second (a sound server that runs dry on its side takes
// fewer than its rate, and the queue then holds more than it keeps).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/dos/Conio.h"
#include "platform/dos/Display.h"
#include "platform/dos/Ports.h"
#include "platform/frontends/sdl/SdlFrontend.h"
#include "platform/machine/Machine.h"

namespace {

std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void Opl(int reg, int value) {
  pc::outp(0x388, static_cast<std::uint8_t>(reg));
  pc::outp(0x389, static_cast<std::uint8_t>(value));
}

// Channel 0 as a plain sine at full level (the modulator silent), with an
// instant attack and release; 1 kHz once keyed.
void SetUpTone() {
  Opl(0x01, 0x00);
  Opl(0x20, 0x20);
  Opl(0x40, 0x3F);
  Opl(0x60, 0x00);
  Opl(0x80, 0x0F);
  Opl(0x23, 0x21);
  Opl(0x43, 0x00);
  Opl(0x63, 0xF0);
  Opl(0x83, 0x0F);
  Opl(0xC0, 0x00);
  Opl(0xA0, 659 & 0xFF);
}
void Key(bool on) { Opl(0xB0, (on ? 0x20 : 0) | 5 << 2 | 659 >> 8); }

struct Ear {
  std::atomic<bool> armed{false};
  std::atomic<std::int64_t> heardNs{0};
  // What the device took, from its second buffer to its last: the rate it
  // really runs at.
  std::atomic<std::int64_t> firstNs{0}, lastNs{0}, frames{0};
  static void Listen(void* self, const std::int16_t* mono, std::size_t frames) {
    auto* ear = static_cast<Ear*>(self);
    const std::int64_t now = NowNs();
    if (ear->firstNs.load() == 0)
      ear->firstNs.store(now);
    else
      ear->frames.fetch_add(static_cast<std::int64_t>(frames));
    ear->lastNs.store(now);
    if (!ear->armed.load()) return;
    for (std::size_t i = 0; i < frames; ++i)
      if (mono[i] > 2000 || mono[i] < -2000) {
        ear->heardNs.store(NowNs());
        ear->armed.store(false);
        return;
      }
  }
};

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

void BM_FmWriteToDevice(benchmark::State& state) {
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);  // the picture is not measured here
  std::atomic<bool> stop{false};
  std::vector<std::thread> load;
  if (state.range(0))
    for (unsigned i = 0; i < std::thread::hardware_concurrency(); ++i)
      load.emplace_back([&stop] {
        volatile std::uint64_t x = 0;
        while (!stop.load(std::memory_order_relaxed)) x = x + 1;
      });
  for (auto _ : state) {
    pc::Machine::reset();
    pc::Machine& m = pc::Machine::get();
    pc::sdl::SdlOptions options;
    options.ppm = pc::sdl::PpmSource::Off;
    auto frontend = std::make_unique<pc::sdl::SdlFrontend>(m, options, nullptr);
    std::string error;
    if (!frontend->open(&error) || !frontend->audio().isOpen()) {
      state.SkipWithError("no audio device");
      break;
    }
    Ear ear;
    frontend->audio().setListener(&Ear::Listen, &ear);
    m.setFrontend(frontend.get());
    frontend->start();
    SetUpTone();
    for (int i = 0; i < 70; ++i) pc::PresentFrame();  // the device settles
    std::mt19937 random(1);
    std::vector<double> ms;
    int lost = 0;
    for (int event = 0; event < 240; ++event) {
      const int quiet = std::uniform_int_distribution<>(3, 8)(random);
      for (int i = 0; i < quiet; ++i) pc::PresentFrame();
      // Somewhere in the frame, as the program's own work puts it.
      pc::delay(static_cast<unsigned>(std::uniform_int_distribution<>(0, 13)(random)));
      ear.heardNs.store(0);
      ear.armed.store(true);
      const std::int64_t written = NowNs();
      Key(true);
      const std::int64_t until = written + 500'000'000;
      int frames = 0;
      while (NowNs() < until && (ear.armed.load() || frames < 6)) {
        pc::PresentFrame();
        ++frames;
      }
      Key(false);
      if (ear.armed.exchange(false)) {
        ++lost;
      } else {
        ms.push_back(static_cast<double>(ear.heardNs.load() - written) / 1e6);
      }
    }
    state.counters["median_ms"] = Percentile(ms, 0.5);
    state.counters["p95_ms"] = Percentile(ms, 0.95);
    state.counters["heard"] = static_cast<double>(ms.size());
    state.counters["lost"] = lost;
    state.counters["underruns"] = static_cast<double>(frontend->audio().queue().underruns());
    const std::int64_t span = ear.lastNs.load() - ear.firstNs.load();
    state.counters["device_rate"] =
        span > 0 ? static_cast<double>(ear.frames.load()) * 1e9 / static_cast<double>(span) : 0;
    m.setFrontend(nullptr);
    frontend->shutdown();
    frontend.reset();
    pc::Machine::reset();
  }
  stop.store(true);
  for (auto& t : load) t.join();
}
BENCHMARK(BM_FmWriteToDevice)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
