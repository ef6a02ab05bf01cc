// The cost of the virtual PC's hot paths: a port access (the joystick and
// OPL delay loops make thousands per frame) and a hardware interrupt
// delivery (nine transmitter pulses per 22.5 ms frame, 18.2 ticks a second).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/dos/Interrupts.h"
#include "platform/dos/Ports.h"
#include "platform/machine/Machine.h"

namespace {

void Eoi() { pc::outp(0x20, 0x20); }

void PulseHandler() {
  pc::outp(0x43, 0x00);
  benchmark::DoNotOptimize(pc::inp(0x40));
  benchmark::DoNotOptimize(pc::inp(0x40));
  pc::outp(0x20, 0x20);
}

void FreshMachine() {
  pc::Machine::reset();
  pc::setvect(0x08, Eoi);
}

void BM_PortReadRetraceStatus(benchmark::State& state) {
  FreshMachine();
  for (auto _ : state) benchmark::DoNotOptimize(pc::inp(0x3DA));
}
BENCHMARK(BM_PortReadRetraceStatus);

void BM_PortReadGamePort(benchmark::State& state) {
  FreshMachine();
  pc::Machine::get().gamePort.setAxisPresent(0, true);
  for (auto _ : state) benchmark::DoNotOptimize(pc::inp(0x201));
}
BENCHMARK(BM_PortReadGamePort);

void BM_PortWriteDac(benchmark::State& state) {
  FreshMachine();
  std::uint8_t v = 0;
  for (auto _ : state) pc::outp(0x3C9, v++);
}
BENCHMARK(BM_PortWriteDac);

void BM_PitLatchAndRead(benchmark::State& state) {
  FreshMachine();
  for (auto _ : state) {
    pc::outp(0x43, 0x00);
    benchmark::DoNotOptimize(pc::inp(0x40));
    benchmark::DoNotOptimize(pc::inp(0x40));
  }
}
BENCHMARK(BM_PitLatchAndRead);

// One IRQ 7 from request to the handler's return, the handler latching the
// PIT as the pulse handler does.
void BM_IrqDelivery(benchmark::State& state) {
  FreshMachine();
  pc::Machine& m = pc::Machine::get();
  pc::setvect(0x0F, PulseHandler);
  pc::outp(0x21, pc::inp(0x21) & 0x7F);
  pc::outp(0x37A, 0x14);
  for (auto _ : state) {
    m.lpt.pulse(m.now() + 10);
    m.spend(20);
  }
}
BENCHMARK(BM_IrqDelivery);

// A second of the transmitter's pulse train into the pulse handler.
void BM_PulseTrainSecond(benchmark::State& state) {
  FreshMachine();
  pc::Machine& m = pc::Machine::get();
  pc::setvect(0x0F, PulseHandler);
  pc::outp(0x21, pc::inp(0x21) & 0x7F);
  pc::outp(0x37A, 0x14);
  m.lpt.setPulseTrain({1500, 1500, 1000, 1500, 1500, 1500, 1500, 1500}, m.now());
  for (auto _ : state) m.advanceTo(m.now() + pc::kPitHz);
}
BENCHMARK(BM_PulseTrainSecond)->Unit(benchmark::kMillisecond);

class NullSink : public pc::AudioSink {
 public:
  void write(const std::int16_t* mono, std::size_t frames) override {
    benchmark::DoNotOptimize(mono);
    benchmark::DoNotOptimize(frames);
  }
};

// A second of mixed sound: an FM note and a speaker tone.
void BM_MixOneSecond(benchmark::State& state) {
  FreshMachine();
  pc::Machine& m = pc::Machine::get();
  NullSink sink;
  m.audio.attach(&sink);
  auto reg = [](int r, int v) {
    pc::outp(0x388, static_cast<std::uint8_t>(r));
    pc::outp(0x389, static_cast<std::uint8_t>(v));
  };
  reg(0x23, 0x01);
  reg(0x43, 0x00);
  reg(0x63, 0xF0);
  reg(0xA0, 0x44);
  reg(0xB0, 0x32);
  pc::outp(0x43, 0xB6);
  pc::outp(0x42, 0xA9);
  pc::outp(0x42, 0x04);
  pc::outp(0x61, 0x03);
  for (auto _ : state) {
    m.advanceTo(m.now() + pc::kPitHz);
    m.audio.flush();
  }
  m.audio.detach(&sink);
}
BENCHMARK(BM_MixOneSecond)->Unit(benchmark::kMillisecond);

}  // namespace
