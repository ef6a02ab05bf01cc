// The cost of one presented frame on the headless machine: a whole picture
// copied to display memory and handed over at the retrace; and the cost of
// turning what the display shows into a picture (a screenshot's share).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/machine/Machine.h"
#include "platform/services/BiosService.h"
#include "platform/services/DisplayService.h"

namespace {

class ShowingFrontend : public pc::Frontend {
 public:
  void present(pc::Machine& m) override { shown += m.vga.graphics()[0]; }
  unsigned shown = 0;
};

void BM_PresentFrame(benchmark::State& state) {
  pc::Machine::reset();
  ShowingFrontend frontend;
  pc::Machine::get().setFrontend(&frontend);
  pc::BiosSetVideoMode(0x13);
  std::vector<std::uint8_t> picture(64000);
  for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<std::uint8_t>(i * 7);
  for (auto _ : state) {
    std::memcpy(pc::DisplayMemory(), picture.data(), picture.size());
    pc::PresentFrame();
    picture[0]++;
  }
  benchmark::DoNotOptimize(frontend.shown);
  pc::Machine::get().setFrontend(nullptr);
}
BENCHMARK(BM_PresentFrame);

void BM_Snapshot(benchmark::State& state) {
  pc::Machine::reset();
  const int mode = static_cast<int>(state.range(0));
  pc::BiosSetVideoMode(mode);
  for (auto _ : state) {
    pc::Picture p = pc::Machine::get().display.snapshot();
    benchmark::DoNotOptimize(p.rgb.data());
  }
}
BENCHMARK(BM_Snapshot)->Arg(0x13)->Arg(0x03)->Arg(0x12);

}  // namespace
