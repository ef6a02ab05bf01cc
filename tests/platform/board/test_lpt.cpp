// The parallel port's pulse-train source: every interval it was given,
// then the sync gap, frame after frame until the next train.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/dos/Interrupts.h"
#include "platform/dos/Ports.h"
#include "platform/machine/Machine.h"
#include "support/FreshState.h"

namespace {

using pc::Machine;
using pc::Time;

std::vector<Time> g_pulses;
void PulseHandler() {
  g_pulses.push_back(Machine::get().now());
  pc::outp(0x20, 0x20);
}
void TickHandler() { pc::outp(0x20, 0x20); }

// Microseconds to clocks, to the nearest clock.
double Clocks(double us) { return us * static_cast<double>(pc::kPitHz) / 1e6; }

class LptTest : public support::MachineTest {
 protected:
  void SetUp() override {
    support::MachineTest::SetUp();
    g_pulses.clear();
    pc::setvect(0x08, TickHandler);
    pc::setvect(0x0F, PulseHandler);
    pc::outp(0x21, pc::inp(0x21) & 0x7F);
    pc::outp(0x37A, 0x14);
  }
};

struct TrainCase {
  std::vector<int> intervals;
  double syncUs;
};

class PulseTrainTest : public LptTest, public ::testing::WithParamInterface<TrainCase> {};

TEST_P(PulseTrainTest, GivesTheIntervalsThenTheSyncGapEveryFrame) {
  const TrainCase& c = GetParam();
  Time from = m().now() + 1000;
  m().lpt.setPulseTrain(c.intervals, from);
  const int frames = 4;
  std::size_t perFrame = c.intervals.size() + 1;
  while (g_pulses.size() < frames * perFrame + 1) m().spend(500);
  EXPECT_EQ(g_pulses[0], from);
  double cumulative = 0;
  for (std::size_t i = 1; i < g_pulses.size(); ++i) {
    std::size_t slot = (i - 1) % perFrame;
    double us = slot < c.intervals.size() ? std::max(c.intervals[slot], 1) : c.syncUs;
    cumulative += us;
    double interval = static_cast<double>(g_pulses[i] - g_pulses[i - 1]);
    EXPECT_NEAR(interval, Clocks(us), 1.0) << "pulse " << i;
    // No drift: every pulse stays within a clock of its ideal moment.
    EXPECT_NEAR(static_cast<double>(g_pulses[i] - from), Clocks(cumulative), 0.51) << "pulse " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Trains, PulseTrainTest,
                         ::testing::Values(TrainCase{{1500, 1500, 1000, 1500, 1500, 1500, 1500, 1500}, 22500 - 11500},
                                           TrainCase{{1000, 2000, 1234}, 22500 - 4234},
                                           // Long channels: the frame grows so that the gap keeps 4 ms.
                                           TrainCase{{2500, 2500, 2500, 2500, 2500, 2500, 2500, 2500}, 4000},
                                           // Intervals below one microsecond count as one.
                                           TrainCase{{0, -5, 700}, 22500 - 702}));

TEST_F(LptTest, NewTrainReplacesTheOldAndEmptyStopsIt) {
  m().lpt.setPulseTrain({1000, 1000}, m().now());
  m().spend(pc::ClocksFromMilliseconds(50));
  std::size_t seen = g_pulses.size();
  EXPECT_EQ(seen, 9u);  // three frames of three pulses started within 50 ms
  Time from = m().now() + 10;
  m().lpt.setPulseTrain({2000}, from);
  m().spend(pc::ClocksFromMilliseconds(23));
  ASSERT_EQ(g_pulses.size(), seen + 3);
  EXPECT_EQ(g_pulses[seen], from);
  EXPECT_NEAR(static_cast<double>(g_pulses[seen + 1] - from), Clocks(2000), 1.0);
  m().lpt.setPulseTrain({}, m().now());
  EXPECT_FALSE(m().lpt.pulseTrainRunning());
  std::size_t stopped = g_pulses.size();
  m().spend(pc::ClocksFromMilliseconds(100));
  EXPECT_EQ(g_pulses.size(), stopped);
}

TEST_F(LptTest, TrainIsScheduledOnePulseAtATime) {
  m().lpt.setPulseTrain({1500, 1500, 1500, 1500}, m().now() + 100);
  // Only the next pulse is in the queue (and the timer's next tick).
  auto next = m().clock.nextEventTime();
  ASSERT_TRUE(next.has_value());
  EXPECT_EQ(*next, m().now() + 100);
  m().spend(pc::ClocksFromMilliseconds(1000));
  EXPECT_NEAR(static_cast<double>(g_pulses.size()), 1000.0 / 22.5 * 5, 5.0);
}

TEST_F(LptTest, PulsesWhileThePortInterruptIsOffAreLost) {
  m().lpt.setPulseTrain({1000}, m().now() + 10);
  pc::outp(0x37A, 0x04);
  m().spend(pc::ClocksFromMilliseconds(30));
  EXPECT_TRUE(g_pulses.empty());
  pc::outp(0x37A, 0x14);
  m().spend(pc::ClocksFromMilliseconds(30));
  EXPECT_FALSE(g_pulses.empty());
}

TEST_F(LptTest, ControlRegisterReadsBack) {
  pc::outp(0x37A, 0x14);
  EXPECT_EQ(pc::inp(0x37A) & 0x1F, 0x14);
  EXPECT_TRUE(m().lpt.irqEnabled());
  pc::outp(0x37A, 0x04);
  EXPECT_FALSE(m().lpt.irqEnabled());
  pc::outp(0x378, 0x5A);
  EXPECT_EQ(pc::inp(0x378), 0x5A);
  // An idle printer: not busy (bit 7 set), acknowledge high, no paper out,
  // selected, no error (bit 3 set).
  EXPECT_EQ(pc::inp(0x379) & 0xF8, 0xD8);
}

}  // namespace
