// The gamepad's pulse train as the program's IRQ 7 handler sees it: nothing
// before the port's interrupt is enabled, the positions' intervals after
// it, and a change of the sticks taking effect at a frame boundary, so no
// frame is ever cut short or mixed from two trains.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/dos/Interrupts.h"
#include "platform/dos/Ports.h"
#include "platform/frontends/sdl/PpmInput.h"
#include "platform/machine/Machine.h"
#include "support/FreshState.h"

namespace {

using pc::kPpmChannels;
using pc::Machine;
using pc::Time;
using pc::sdl::PpmGamepadSource;

std::vector<Time> g_pulses;
void PulseHandler() {
  g_pulses.push_back(Machine::get().now());
  pc::outp(0x20, 0x20);
}

// Runs the clock for `ms`, the frontend polling the source every
// millisecond as its synchronise does.
void RunFor(PpmGamepadSource& source, const std::array<double, kPpmChannels>& positions, int ms) {
  Machine& m = Machine::get();
  for (int i = 0; i < ms; ++i) {
    source.poll(m, positions);
    m.advanceTo(m.now() + pc::kPitHz / 1000);
  }
}

// The frames after each sync gap, as interval lists in microseconds.
std::vector<std::vector<int>> Frames() {
  std::vector<std::vector<int>> frames;
  for (std::size_t i = 1; i < g_pulses.size(); ++i) {
    double us = static_cast<double>(g_pulses[i] - g_pulses[i - 1]) * 1e6 / static_cast<double>(pc::kPitHz);
    if (us > 4000) {
      frames.emplace_back();
    } else if (!frames.empty()) {
      frames.back().push_back(static_cast<int>(std::lround(us)));
    }
  }
  if (!frames.empty() && frames.back().size() < kPpmChannels) frames.pop_back();  // cut off by the test's end
  return frames;
}

using PpmGamepadSourceTest = support::MachineTest;

TEST_F(PpmGamepadSourceTest, TrainFollowsTheSticksFrameByFrame) {
  g_pulses.clear();
  pc::setvect(0x0F, PulseHandler);
  pc::outp(0x21, pc::inp(0x21) & 0x7F);
  PpmGamepadSource source;

  std::array<double, kPpmChannels> centred{};
  RunFor(source, centred, 50);
  EXPECT_TRUE(g_pulses.empty()) << "pulses before the port's interrupt was enabled";

  pc::outp(0x37A, 0x14);
  RunFor(source, centred, 100);
  std::array<double, kPpmChannels> moved{};
  moved.fill(0);
  moved[0] = 1.0;
  moved[2] = -1.0;
  moved[3] = 0.5;
  RunFor(source, moved, 100);
  pc::outp(0x37A, 0x04);

  const std::vector<int> a(kPpmChannels, 1500);
  std::vector<int> b(kPpmChannels, 1500);
  b[0] = 2000;
  b[2] = 1000;
  b[3] = 1750;
  std::vector<std::vector<int>> frames = Frames();
  ASSERT_GE(frames.size(), 6u);
  auto same = [](const std::vector<int>& f, const std::vector<int>& want) {
    for (std::size_t c = 0; c < want.size(); ++c)
      if (std::abs(f[c] - want[c]) > 1) return false;
    return true;
  };
  // Whole frames of the old train, then whole frames of the new one.
  bool switched = false;
  for (const auto& f : frames) {
    ASSERT_EQ(f.size(), static_cast<std::size_t>(kPpmChannels)) << "a frame cut short";
    if (!switched && same(f, b)) switched = true;
    EXPECT_TRUE(same(f, switched ? b : a)) << "a frame mixed from two trains";
  }
  EXPECT_TRUE(switched) << "the new positions never arrived";
  // Every frame, sync gap included, lasts 22.5 ms, across the change too.
  std::vector<double> starts;
  for (std::size_t i = 1; i < g_pulses.size(); ++i)
    if (g_pulses[i] - g_pulses[i - 1] > pc::kPitHz * 4 / 1000)
      starts.push_back(static_cast<double>(g_pulses[i]) * 1e6 / static_cast<double>(pc::kPitHz));
  ASSERT_GE(starts.size(), 6u);
  for (std::size_t i = 1; i < starts.size(); ++i) EXPECT_NEAR(starts[i] - starts[i - 1], 22500, 2) << "frame " << i;
}

}  // namespace
