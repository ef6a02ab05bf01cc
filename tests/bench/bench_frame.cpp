// One pass of the frame loop, headless and unpaced (the display's wait for
// the retrace only moves the virtual clock), against the cost of moving two
// whole pictures with memcpy on the same machine; and the same pass in calm
// air against one in wind with gusts and thermals (the cost of the air).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "flight/Thermals.h"
#include "flight/Wind.h"
#include "platform/machine/Machine.h"
#include "shell/FrameLoop.h"
#include "shell/SimState.h"
#include "shell/Startup.h"
#include "support/FlyingField.h"

namespace {

// Started once: the simulator in its flying field, airborne at full throttle.
void EnsureFlying() {
  static bool started = false;
  if (started) return;
  started = true;
  static support::FlyingField field;
  if (chdir(field.dir().c_str()) != 0) return;
  StartupOptions options;
  options.quickStart = 1;
  SetStartState(frameLoop);
  StartUp(options, frameLoop);
  for (int i = 0; i < 200; ++i) {
    sim.controls.throttle = 100;
    sim.controls.elevator = i > 60 ? -30 : 0;
    RunFramePass(frameLoop);
  }
}

void BM_FramePass(benchmark::State& state) {
  EnsureFlying();
  for (auto _ : state) {
    RunFramePass(frameLoop);
    if (sim.requests.restart) sim.controls.throttle = 100;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FramePass);

// Argument 0: calm; 1: 5 m/s from the west, gust level 3, thermal level 3.
void BM_FramePassInTheAir(benchmark::State& state) {
  EnsureFlying();
  const WindSetting calm = sim.wind.setting;
  if (state.range(0) != 0) sim.wind.setting = WindSetting{5, 270, kMaxGustLevel, kMaxThermalLevel};
  for (auto _ : state) {
    RunFramePass(frameLoop);
    if (sim.requests.restart) sim.controls.throttle = 100;
  }
  sim.wind.setting = calm;
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FramePassInTheAir)->Arg(0)->Arg(1);

void BM_TwoPictureMemcpys(benchmark::State& state) {
  std::vector<unsigned char> a(64000, 1), b(64000, 2), c(64000);
  for (auto _ : state) {
    std::memcpy(c.data(), a.data(), a.size());
    benchmark::ClobberMemory();
    std::memcpy(c.data(), b.data(), b.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 128000);
}
BENCHMARK(BM_TwoPictureMemcpys);

}  // namespace
