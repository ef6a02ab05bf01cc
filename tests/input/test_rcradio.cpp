// The receiver through the virtual PC: pulses on the parallel port's
// interrupt line, the pulse handler latching PIT channel 0, the decoded
// values read back by function.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "input/RcRadio.h"
#include "platform/dos/Interrupts.h"
#include "platform/dos/Ports.h"
#include "platform/machine/Machine.h"
#include "support/FreshState.h"

namespace {

using Tables = std::array<std::int16_t, kRadioChannels>;
constexpr Tables kStraight{0, 1, 2, 3, 4, 5, 6, 7};
constexpr Tables kNoneReversed{};

// A sync gap in either counting mode: 11.7 ms, above the threshold in
// mode 2 (11.4 ms) and below the wrap into negative values in mode 3
// (15.2 ms).
constexpr pc::Time kGapClocks = 14000;

struct RcRadioTest : support::MachineTest {
  void TearDown() override {
    if (installed) rcRadio.Remove();
    support::MachineTest::TearDown();
  }
  void Install(const Tables& function = kStraight, const Tables& reversed = kNoneReversed) {
    rcRadio.Install(function.data(), reversed.data());
    installed = true;
  }
  static pc::Machine& M() { return pc::Machine::get(); }
  // PIT channel 0 in mode 2 with the full reload, as the stopwatch sets it:
  // one count per clock.
  static void Mode2() {
    pc::outp(0x43, 0x34);
    pc::outp(0x40, 0);
    pc::outp(0x40, 0);
  }
  // A sync gap, then one pulse after each interval (in clocks), delivered.
  static void Frame(const std::vector<pc::Time>& intervals) {
    pc::Time at = M().now() + 100;
    M().lpt.pulse(at);
    at += kGapClocks;
    M().lpt.pulse(at);
    for (pc::Time interval : intervals) {
      at += interval;
      M().lpt.pulse(at);
    }
    while (M().now() <= at + 100) M().spend(200);
  }
  bool installed = false;
};

TEST_F(RcRadioTest, InstallHooksTheVectorUnmasksIrq7AndEnablesThePort) {
  const pc::InterruptHandler before = pc::getvect(0x0F);
  const std::uint8_t mask = static_cast<std::uint8_t>(pc::inp(0x21) | 0x81);
  pc::outp(0x21, mask);
  Install();
  EXPECT_EQ(pc::getvect(0x0F), &RcPulseHandler);
  EXPECT_EQ(pc::inp(0x21), mask & 0x7F);  // only bit 7 changed
  EXPECT_EQ(M().lpt.control(), 0x14);
  rcRadio.Remove();
  installed = false;
  EXPECT_EQ(pc::getvect(0x0F), before);
  EXPECT_EQ(pc::inp(0x21), mask);
  EXPECT_EQ(M().lpt.control(), 0x04);
}

// In mode 2 a clock is a count, so every count difference can be made.
TEST_F(RcRadioTest, IntervalsDecodeAsCountsLessTheOffset) {
  struct Case {
    pc::Time counts;
    int value;
  };
  const Case cases[] = {
      {3600, 0},        // centred
      {3599, -1},       //
      {13600, 10000},   // the longest channel interval
      {2386, -1214},    // about 1.0 ms in mode-3 counts
      {36368, -32768},  // wraps to a negative value: still a channel
      {40000, -29136},  //
      {1, -3599},       //
  };
  Mode2();
  Install();
  for (const Case& c : cases) {
    Frame({c.counts, 3600});
    EXPECT_EQ(rcRadio.Value(kFunctionAileron), c.value) << c.counts << " counts";
    EXPECT_EQ(rcRadio.Value(kFunctionElevator), 0) << c.counts << " counts";
  }
}

TEST_F(RcRadioTest, AnIntervalAboveTheThresholdIsASyncGap) {
  Mode2();
  Install();
  Frame({4000, 4100, 4200});
  ASSERT_EQ(rcRadio.Value(1), 500);
  // 13 601 counts after channel 0: no value for channel 1; the next
  // interval is channel 0 again.
  Frame({4000, 13601, 3700});
  EXPECT_EQ(rcRadio.Value(0), 100);
  EXPECT_EQ(rcRadio.Value(1), 500);
  EXPECT_EQ(rcRadio.Value(2), 600);
}

TEST_F(RcRadioTest, ModeThreeCountsTwicePerClock) {
  // As the BIOS leaves channel 0: 1 800 clocks are 3 600 counts.
  Install();
  Frame({1800, 1790, 2300, 1193});
  EXPECT_EQ(rcRadio.Value(0), 0);
  EXPECT_EQ(rcRadio.Value(1), -20);
  EXPECT_EQ(rcRadio.Value(2), 1000);
  EXPECT_EQ(rcRadio.Value(3), -1214);
  // 1.5 ms in mode 3 is about -20, in mode 2 about -1810.
  const pc::Time ms15 = 1790;
  Frame({ms15});
  const int mode3 = rcRadio.Value(0);
  Mode2();
  Frame({ms15});
  EXPECT_EQ(rcRadio.Value(0), mode3 / 2 - 1800);
}

TEST_F(RcRadioTest, NineChannelsWrapIntoChannelZero) {
  Mode2();
  Install();
  Frame({3601, 3602, 3603, 3604, 3605, 3606, 3607, 3608, 3609});
  EXPECT_EQ(rcRadio.Value(0), 9);
  for (int f = 1; f < 8; ++f) EXPECT_EQ(rcRadio.Value(f), f + 1) << f;
}

TEST_F(RcRadioTest, FunctionsFollowTheChannelTables) {
  struct Case {
    const char* what;
    Tables function, reversed;
    std::array<int, 9> values;  // Value(0) .. Value(8)
  };
  // Channel c decodes as 100 (c + 1), channel 7 as -32768. "None" is a
  // function like the others: the channel that carries it has a value.
  const std::vector<pc::Time> intervals{3700, 3800, 3900, 4000, 4100, 4200, 4300, 36368};
  const Case cases[] = {
      {"straight", kStraight, kNoneReversed, {100, 200, 300, 400, 500, 600, 700, -32768, 0}},
      {"all reversed", kStraight, {1, 1, 1, 1, 1, 1, 1, 1}, {-100, -200, -300, -400, -500, -600, -700, -32768, 0}},
      {"throttle on channel 0, aileron on 2",
       {2, 1, 0, 3, 8, 8, 8, 8},
       {0, 0, 1, 0, 0, 0, 0, 0},
       {-300, 200, 100, 400, 0, 0, 0, 0, 500}},
      {"two channels with one function: the lower wins",
       {8, 3, 8, 3, 0, 8, 8, 8},
       {0, 0, 0, 1, 0, 0, 0, 0},
       {500, 0, 0, 200, 0, 0, 0, 0, 100}},
      {"functions outside 0..8 carry nothing",
       {-1, 9, 100, -32768, 8, 8, 8, 1},
       kNoneReversed,
       {0, -32768, 0, 0, 0, 0, 0, 0, 500}},
  };
  Mode2();
  for (const Case& c : cases) {
    Install(c.function, c.reversed);
    Frame(intervals);
    for (int f = 0; f < 9; ++f) EXPECT_EQ(rcRadio.Value(f), c.values[f]) << c.what << ", function " << f;
    rcRadio.Remove();
    installed = false;
  }
}

TEST_F(RcRadioTest, NoPulsesWhenRemovedAndValuesStay) {
  Mode2();
  Install();
  Frame({3700});
  rcRadio.Remove();
  installed = false;
  Frame({3900});
  EXPECT_EQ(rcRadio.Value(0), 100);
  EXPECT_EQ(M().pic.irr() & 0x80, 0);
}

}  // namespace
