// PIT channel 0 as programs read it: counts worked out from the clock in
// modes 2 and 3, the latch command, low-then-high byte access, intervals
// across a reload, and IRQ 0 once per period.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/dos/Interrupts.h"
#include "platform/dos/Ports.h"
#include "platform/machine/Machine.h"
#include "support/FreshState.h"

namespace {

using pc::Machine;
using pc::Time;

// Checks channel 0 against the machine's virtual clock: a test drives ports 43h and 40h and
// compares the result with pit.count, pit.reload or pit.output for the same moment. A port access
// moves the clock before it takes effect, so the tests take m().now() right after an access and
// before the next one. The fixture puts CountingTick on vector 8, and g_ticks carries the number
// of interrupts back to the tests. Programming goes control word, low byte, high byte, and the new
// period starts at the last byte.
int g_ticks = 0;
std::uint16_t g_handlerCount = 0;
void CountingTick() {
  ++g_ticks;
  // End of interrupt: the interrupt controller holds back further IRQ 0 until it gets this.
  pc::outp(0x20, 0x20);
}

// Needs the channel in low-then-high access; in a one-byte mode the first read already releases
// the latch and the second returns a live byte.
std::uint16_t LatchChannel0() {
  pc::outp(0x43, 0x00);
  std::uint8_t lo = pc::inp(0x40);
  std::uint8_t hi = pc::inp(0x40);
  return static_cast<std::uint16_t>(lo | hi << 8);
}

class PitTest : public support::MachineTest {
 protected:
  void SetUp() override {
    support::MachineTest::SetUp();
    // The counter is global and outlives a test, so it starts again from 0 here.
    g_ticks = 0;
    pc::setvect(0x08, CountingTick);
  }
  // The control word must select low-then-high access, as 0x34 and 0x36 do. A reload of 11932 is
  // 0x2E9C, so 0x9C goes out first, then 0x2E; a reload of 0 stands for 65536.
  void programChannel0(std::uint8_t control, std::uint16_t reload) {
    pc::outp(0x43, control);
    pc::outp(0x40, static_cast<std::uint8_t>(reload & 0xFF));
    pc::outp(0x40, static_cast<std::uint8_t>(reload >> 8));
  }
};

// The count falls by countsPerClock each clock: 1 in mode 2, 2 in mode 3.
struct LatchCase {
  const char* name;
  std::uint8_t control;  // 0 keeps the power-on setting (mode 3, 65536)
  std::uint16_t reload;
  int countsPerClock;
};

class PitLatchTest : public PitTest, public ::testing::WithParamInterface<LatchCase> {};

TEST_P(PitLatchTest, LatchedCountFallsWithTheClock) {
  const LatchCase& c = GetParam();
  if (c.control) programChannel0(c.control, c.reload);
  std::uint32_t reload = c.reload ? c.reload : 0x10000;
  // The latch command samples the count at the moment it is written.
  pc::outp(0x43, 0x00);
  Time latchedAt = m().now();
  std::uint16_t first = static_cast<std::uint16_t>(pc::inp(0x40) | pc::inp(0x40) << 8);
  EXPECT_EQ(first, m().pit.count(0, latchedAt));
  for (Time step : {Time{1}, Time{7}, Time{100}, Time{1000}}) {
    pc::outp(0x43, 0x00);
    Time at = m().now();
    std::uint16_t k = static_cast<std::uint16_t>(pc::inp(0x40) | pc::inp(0x40) << 8);
    // The 16-bit cast carries the difference across a wrap: from 5 down to 0xFFFD is a fall of 8.
    std::uint32_t fell = static_cast<std::uint16_t>(first - k);
    std::uint32_t expected = static_cast<std::uint32_t>((at - latchedAt) * c.countsPerClock % reload);
    EXPECT_EQ(fell, expected) << c.name << " after " << at - latchedAt << " clocks";
    m().spend(step);
  }
}

TEST_P(PitLatchTest, IntervalAcrossAReloadIsRightModuloTheRange) {
  const LatchCase& c = GetParam();
  if (c.control) programChannel0(c.control, c.reload);
  std::uint32_t reload = c.reload ? c.reload : 0x10000;
  // A count of 65536 in mode 3 sweeps the 16-bit range in 32768 clocks;
  // aim the first latch just before a wrap and the second just after it.
  Time period = reload / static_cast<std::uint32_t>(c.countsPerClock);
  // The next multiple of the period after now, counted from clock 0. A channel programmed by the
  // test counts from its last byte instead, a little later; the window from 20 clocks before to
  // 300 after leaves room for that offset.
  Time wrap = m().now() + period - (m().now() % period);
  m().advanceTo(wrap - 20);
  // With interrupts off, a tick falling in the window cannot run the handler between the latches
  // and spend clocks of its own.
  pc::disable();
  pc::outp(0x43, 0x00);
  Time t1 = m().now();
  std::uint16_t k1 = static_cast<std::uint16_t>(pc::inp(0x40) | pc::inp(0x40) << 8);
  m().advanceTo(wrap + 300);
  pc::outp(0x43, 0x00);
  Time t2 = m().now();
  std::uint16_t k2 = static_cast<std::uint16_t>(pc::inp(0x40) | pc::inp(0x40) << 8);
  pc::enable();
  EXPECT_LT(k1, k2 + 0u) << "the count must have reloaded in between";
  // In mode 2, k1 = 20 and k2 = 65236 give -65216, which is 320 in 16 bits: the clocks that
  // passed.
  std::uint16_t counts = static_cast<std::uint16_t>(k1 - k2);
  EXPECT_EQ(counts, (t2 - t1) * static_cast<std::uint32_t>(c.countsPerClock)) << c.name;
}

// These cases all reload from 65536, which the 16-bit subtractions in both tests depend on. The
// index serves as test name because googletest accepts no spaces or commas there.
INSTANTIATE_TEST_SUITE_P(Modes, PitLatchTest,
                         ::testing::Values(LatchCase{"bios mode 3", 0, 0, 2}, LatchCase{"mode 2, 65536", 0x34, 0, 1},
                                           LatchCase{"mode 3 rewritten, 65536", 0x36, 0, 2}),
                         [](const auto& info) { return std::to_string(info.index); });

TEST_F(PitTest, LatchHoldsUntilBothBytesAreRead) {
  programChannel0(0x34, 0);
  pc::outp(0x43, 0x00);
  std::uint16_t held = m().pit.count(0, m().now());
  // 5000 clocks are 0x1388 counts in mode 2, enough to change both bytes if the latch did not
  // hold.
  m().spend(5000);
  pc::outp(0x43, 0x00);  // a second latch while one is held changes nothing
  std::uint8_t lo = pc::inp(0x40);
  m().spend(5000);
  std::uint8_t hi = pc::inp(0x40);
  EXPECT_EQ(static_cast<std::uint16_t>(lo | hi << 8), held);
  // Unlatched reads follow the clock again.
  m().spend(1000);
  std::uint8_t liveLo = pc::inp(0x40);
  Time at = m().now();
  EXPECT_EQ(liveLo, m().pit.count(0, at) & 0xFF);
}

TEST_F(PitTest, Mode2CountsDownFromTheReloadAndReadsZeroFor65536) {
  programChannel0(0x34, 0);
  Time start = m().now();
  EXPECT_EQ(m().pit.count(0, start), 0);  // 65536 just loaded
  EXPECT_EQ(m().pit.count(0, start + 1), 0xFFFF);
  EXPECT_EQ(m().pit.count(0, start + 3), 0xFFFD);
  EXPECT_EQ(m().pit.count(0, start + 65535), 1);
  EXPECT_EQ(m().pit.count(0, start + 65536), 0);
  programChannel0(0x34, 1000);
  start = m().now();
  // 1000 - 999 = 1, and one clock later the count is 1000 again, so a reload of 1000 shows no 0.
  EXPECT_EQ(m().pit.count(0, start + 999), 1);
  EXPECT_EQ(m().pit.count(0, start + 1000), 1000);
}

TEST_F(PitTest, Mode3SweepsTheRangeTwicePerPeriod) {
  programChannel0(0x36, 1000);
  Time start = m().now();
  EXPECT_EQ(m().pit.count(0, start), 1000);
  EXPECT_EQ(m().pit.count(0, start + 1), 998);
  // 1000 - 2 * 499 = 2; the next clock reloads the count and flips the output, so the output is
  // high for the first 500 clocks and low for the second.
  EXPECT_EQ(m().pit.count(0, start + 499), 2);
  EXPECT_TRUE(m().pit.output(0, start + 499));
  EXPECT_EQ(m().pit.count(0, start + 500), 1000);
  EXPECT_FALSE(m().pit.output(0, start + 500));
  EXPECT_TRUE(m().pit.output(0, start + 1000));
}

TEST_F(PitTest, Irq0ArrivesAt18Point2HzInBothModes) {
  m().advanceTo(10 * pc::kPitHz);
  EXPECT_EQ(g_ticks, 182);  // 10 s * 1193182 / 65536 = 182.07
  programChannel0(0x34, 0);
  g_ticks = 0;
  Time from = m().now();
  m().advanceTo(from + 10 * pc::kPitHz);
  EXPECT_EQ(g_ticks, 182);
}

TEST_F(PitTest, Irq0ComesAtTheReloadWithItsTimestamp) {
  // The handler is a plain function without captures, so what it records must be static, and n is
  // cleared by hand.
  static Time seen[3];
  static int n;
  n = 0;
  pc::setvect(0x08, [] {
    // The time is taken before any port access moves the clock.
    if (n < 3) seen[n++] = Machine::get().now();
    g_handlerCount = static_cast<std::uint16_t>(LatchChannel0());
    pc::outp(0x20, 0x20);
  });
  programChannel0(0x34, 0);
  Time start = m().now();
  m().advanceTo(start + 3 * 65536 + 10);
  ASSERT_EQ(n, 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(seen[i], start + (i + 1) * Time{65536});
  // The handler's latch sees the count just after the reload.
  EXPECT_GE(g_handlerCount, 0xFFF0);
}

TEST_F(PitTest, ReprogrammingRestartsThePeriod) {
  m().advanceTo(30000);
  programChannel0(0x34, 11932);  // 100 Hz
  g_ticks = 0;
  Time from = m().now();
  m().advanceTo(from + 100 * 11932);
  EXPECT_EQ(g_ticks, 100);
  // One clock before the 101st reload, so the count of ticks must still be 100.
  m().advanceTo(from + 101 * 11932 - 1);
  EXPECT_EQ(g_ticks, 100);
  // A new count without a control word takes effect at the end of the period.
  pc::outp(0x40, 0x00);
  Time written = m().now();
  pc::outp(0x40, 0x00);
  EXPECT_EQ(m().pit.reload(0, m().now()), 11932u);
  // Any 11932 clocks hold one end of the running period, so the pending count has been loaded by
  // then.
  m().advanceTo(written + 11932);
  EXPECT_EQ(m().pit.reload(0, m().now()), 0x10000u);
}

TEST_F(PitTest, LowOnlyAndHighOnlyAccess) {
  pc::outp(0x43, 0x14);  // channel 0, low byte only, mode 2
  pc::outp(0x40, 200);
  EXPECT_EQ(m().pit.reload(0, m().now()), 200u);
  // The single byte becomes the high half and the low half is 0, hence 0x200.
  pc::outp(0x43, 0x24);  // high byte only
  pc::outp(0x40, 0x02);
  EXPECT_EQ(m().pit.reload(0, m().now()), 0x200u);
  pc::outp(0x43, 0x00);
  Time at = m().now();
  EXPECT_EQ(pc::inp(0x40), m().pit.count(0, at) >> 8);  // one read releases the latch
  m().spend(100);
  std::uint8_t live = pc::inp(0x40);
  EXPECT_EQ(live, m().pit.count(0, m().now()) >> 8);
}

TEST_F(PitTest, NoIrqWhileWaitingForTheCount) {
  pc::outp(0x43, 0x34);
  g_ticks = 0;
  // 200000 clocks would hold three periods of 65536, yet a control word without its count leaves
  // the channel idle.
  m().spend(200000);
  EXPECT_EQ(g_ticks, 0);
  pc::outp(0x40, 0);
  pc::outp(0x40, 0);
  m().spend(65536);
  EXPECT_EQ(g_ticks, 1);
}

}  // namespace
