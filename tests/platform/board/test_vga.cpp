// The VGA: DAC ports with index auto-increment, the retrace bits of input
// status 1 worked out from the clock, mode sets and their defaults.
#include <gtest/gtest.h>

#include <vector>

#include "platform/dos/Ports.h"
#include "platform/machine/Machine.h"
#include "support/FreshState.h"

namespace {

using pc::Machine;
using pc::Rgb;
using pc::Time;
using pc::Vga;

using VgaTest = support::MachineTest;

// Exercises the VGA through its ports and through the Vga object, and checks each side against the
// other. The DAC tests write or read 3C8h, 3C7h and 3C9h, where three bytes make one entry and the
// index then moves on. The retrace is a pure function of the virtual clock, so some tests ask for
// it at chosen times, while others poll 3DAh, where each read moves the clock by one. The last
// tests cover mode sets and the default palette.
TEST_F(VgaTest, DacWritesAutoIncrementAfterEveryThirdByte) {
  pc::outp(0x3C8, 10);
  const std::uint8_t bytes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  for (std::uint8_t b : bytes) pc::outp(0x3C9, b);
  EXPECT_EQ(m().vga.dac(10), (Rgb{1, 2, 3}));
  EXPECT_EQ(m().vga.dac(11), (Rgb{4, 5, 6}));
  EXPECT_EQ(m().vga.dac(12), (Rgb{7, 8, 9}));
  EXPECT_EQ(pc::inp(0x3C8), 13);
}

// Starting at 255 makes the second triple come from entry 0.
TEST_F(VgaTest, DacReadsFollowTheReadIndexAndWrapAt256) {
  m().vga.setDac(255, {10, 20, 30});
  m().vga.setDac(0, {40, 50, 60});
  pc::outp(0x3C7, 255);
  std::vector<int> got;
  for (int i = 0; i < 6; ++i) got.push_back(pc::inp(0x3C9));
  EXPECT_EQ(got, (std::vector<int>{10, 20, 30, 40, 50, 60}));
}

TEST_F(VgaTest, DacKeepsSixBitsAndAWholeTableRoundTrips) {
  pc::outp(0x3C8, 0);
  // The values run past six bits on purpose: i = 1 writes 0xC7 and must read back as 7. 768 bytes
  // are 256 entries of three.
  for (int i = 0; i < 768; ++i) pc::outp(0x3C9, static_cast<std::uint8_t>(i * 7 + 0xC0));
  pc::outp(0x3C7, 0);
  for (int i = 0; i < 768; ++i) {
    ASSERT_EQ(pc::inp(0x3C9), (i * 7 + 0xC0) & 0x3F) << "byte " << i;
  }
}

TEST_F(VgaTest, WritingAnIndexRestartsTheComponentCount) {
  pc::outp(0x3C8, 5);
  pc::outp(0x3C9, 33);  // red only, then the index is written again
  pc::outp(0x3C8, 6);
  pc::outp(0x3C9, 1);
  pc::outp(0x3C9, 2);
  pc::outp(0x3C9, 3);
  EXPECT_EQ(m().vga.dac(6), (Rgb{1, 2, 3}));
  // An entry changes only when its third byte arrives, so the lone 33 leaves entry 5 at its
  // default.
  EXPECT_EQ(m().vga.dac(5), Vga::DefaultDac()[5]);
}

TEST_F(VgaTest, RetraceRecursAt70HzWithRealisticLength) {
  const Vga& vga = m().vga;
  // Walk a second of virtual time clock by clock and measure the bit.
  int starts = 0;
  Time longest = 0, run = 0, firstStart = 0, lastStart = 0;
  bool before = vga.inVerticalRetrace(0);
  for (Time t = 1; t <= pc::kPitHz; ++t) {
    bool now = vga.inVerticalRetrace(t);
    if (now) {
      ++run;
    } else {
      run = 0;
    }
    longest = std::max(longest, run);
    // A start is a change from clear to set; a retrace lasts many clocks and must count once.
    if (now && !before) {
      if (starts == 0) firstStart = t;
      lastStart = t;
      ++starts;
    }
    before = now;
  }
  EXPECT_EQ(starts, 70);
  // 70 starts enclose 69 periods, hence starts - 1.
  double hz = (starts - 1) * static_cast<double>(pc::kPitHz) / static_cast<double>(lastStart - firstStart);
  EXPECT_NEAR(hz, 70.086, 0.01);
  // Two lines of 31.8 microseconds: about 64 microseconds, 76 clocks.
  EXPECT_GE(longest, 74u);
  EXPECT_LE(longest, 77u);
}

TEST_F(VgaTest, StatusPortShowsRetraceInBitsThreeAndZero) {
  Time start = Vga::NextRetraceStart(m().now());
  m().advanceTo(start - 2);  // the read itself costs a clock
  // This read lands on start - 1 and the next one on start itself, the first clock with the bits
  // set.
  EXPECT_EQ(pc::inp(0x3DA) & 0x08, 0);
  EXPECT_EQ(pc::inp(0x3DA) & 0x09, 0x09);
  // RetraceEnd is the first clock after the retrace, and the read's own clock brings it exactly
  // there.
  m().advanceTo(Vga::RetraceEnd(m().now()) - 1);
  EXPECT_EQ(pc::inp(0x3DA) & 0x08, 0);
}

TEST_F(VgaTest, NextRetraceStartIsStrictlyLaterAndIsARisingEdge) {
  const Vga& vga = m().vga;
  for (Time t : {Time{0}, Time{1234}, Time{17024}, Time{5000000}, Time{123456789}}) {
    Time s = Vga::NextRetraceStart(t);
    EXPECT_GT(s, t);
    EXPECT_TRUE(vga.inVerticalRetrace(s)) << t;
    EXPECT_FALSE(vga.inVerticalRetrace(s - 1)) << t;
    EXPECT_EQ(Vga::NextRetraceStart(s - 1), s);
    // Asked at a start, the function must give the following one, about 17024 clocks on (1193182 /
    // 70.086), not the same edge again.
    EXPECT_GT(Vga::NextRetraceStart(s), s + 17000);
    Time e = Vga::RetraceEnd(s);
    EXPECT_FALSE(vga.inVerticalRetrace(e));
    EXPECT_TRUE(vga.inVerticalRetrace(e - 1));
  }
}

TEST_F(VgaTest, WaitLoopOnStatusPortEndsAtTheRetrace) {
  // The loop a program writes: wait for bit 3 set, then for it clear.
  while (!(pc::inp(0x3DA) & 0x08)) {
  }
  // The loops end because each port read moves the clock; both times are those of the read that
  // ended the loop.
  Time set = m().now();
  while (pc::inp(0x3DA) & 0x08) {
  }
  Time cleared = m().now();
  EXPECT_TRUE(m().vga.inVerticalRetrace(set));
  EXPECT_NEAR(static_cast<double>(cleared - set), 76.0, 3.0);
}

TEST_F(VgaTest, ModeSetClearsItsMemoryAndReloadsTheDac) {
  Vga& vga = m().vga;
  EXPECT_EQ(vga.mode(), 3);
  EXPECT_EQ(vga.text()[0], ' ');
  // A text cell is a character byte followed by its attribute, here light grey on black.
  EXPECT_EQ(vga.text()[1], 0x07);
  ASSERT_TRUE(vga.setMode(0x13));
  vga.graphics()[63999] = 9;
  vga.setDac(1, {1, 1, 1});
  // Setting the mode already in force still clears the memory and reloads the DAC.
  ASSERT_TRUE(vga.setMode(0x13));
  EXPECT_EQ(vga.graphics()[63999], 0);
  EXPECT_EQ(vga.dac(1), (Rgb{0, 0, 42}));
  vga.graphics()[5] = 7;
  // The false argument keeps the memory, so the 7 survives.
  ASSERT_TRUE(vga.setMode(0x13, false));
  EXPECT_EQ(vga.graphics()[5], 7);
  // A refused mode returns false and leaves the current one in force.
  EXPECT_FALSE(vga.setMode(0x07));
  EXPECT_EQ(vga.mode(), 0x13);
}

TEST_F(VgaTest, DefaultDacStartsWithEgaColoursAndAGreyRamp) {
  const auto& dac = Vga::DefaultDac();
  for (int i = 0; i < 16; ++i) EXPECT_EQ(dac[i], Vga::EgaPalette()[i]);
  EXPECT_EQ(Vga::EgaPalette()[6], (Rgb{42, 21, 0}));  // brown, not dark yellow
  EXPECT_EQ(dac[16], (Rgb{0, 0, 0}));
  EXPECT_EQ(dac[31], (Rgb{63, 63, 63}));
  // The greys in entries 16 to 31 must rise strictly, so no two neighbours are equal.
  for (int i = 17; i < 32; ++i) EXPECT_GT(dac[i].r, dac[i - 1].r);
  EXPECT_EQ(dac[32], (Rgb{0, 0, 63}));  // the first hue circle begins at blue
  EXPECT_EQ(dac[40], (Rgb{63, 0, 0}));  // and passes red
  for (const Rgb& c : dac) {
    EXPECT_LE(c.r, 63);
    EXPECT_LE(c.g, 63);
    EXPECT_LE(c.b, 63);
  }
}

}  // namespace
