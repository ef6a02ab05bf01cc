// The stopwatch on the virtual PC: the hook and the PIT mode it installs
// and gives back, the ticks it counts, and the intervals it measures.
#include <gtest/gtest.h>

#include <memory>

#include "platform/dos/Interrupts.h"
#include "platform/machine/Machine.h"
#include "platform/services/BiosService.h"
#include "support/FreshState.h"
#include "support/PortSpy.h"
#include "timing/HiResTimer.h"

namespace {

constexpr pc::Time kTick = 65536;

class HiResTimerTest : public support::MachineTest {
 protected:
  void SetUp() override {
    support::MachineTest::SetUp();
    ASSERT_EQ(HiResTimer::InstallCount, 0);
  }
  static pc::Machine& M() { return pc::Machine::get(); }
  // The next moment at or after `from` when channel 0 reloads (its count
  // reads 0 there and IRQ 0 is raised).
  static pc::Time NextReload(pc::Time from) {
    std::uint16_t count = M().pit.count(0, from);
    return from + (count == 0 ? 0 : count);
  }
};

TEST_F(HiResTimerTest, FirstInstanceHooksAndLastRestores) {
  pc::InterruptHandler bios = pc::getvect(0x08);
  ASSERT_NE(bios, nullptr);
  ASSERT_EQ(M().pit.mode(0), 3);

  auto first = std::make_unique<HiResTimer>();
  EXPECT_EQ(first->Running, 0);
  EXPECT_EQ(HiResTimer::InstallCount, 1);
  EXPECT_EQ(M().pit.mode(0), 2);
  EXPECT_EQ(M().pit.reload(0, M().now()), 65536u);
  EXPECT_EQ(pc::getvect(0x08), &HiResTickHandler);
  EXPECT_EQ(HiResTimer::OldTickHandler, bios);

  // The second instance and the first one's end reach no port.
  auto spy = std::make_unique<support::PortSpy>(0x40, 0x43, &M().pit);
  auto second = std::make_unique<HiResTimer>();
  EXPECT_EQ(HiResTimer::InstallCount, 2);
  first.reset();
  EXPECT_EQ(HiResTimer::InstallCount, 1);
  EXPECT_TRUE(spy->log.empty());
  EXPECT_EQ(pc::getvect(0x08), &HiResTickHandler);
  EXPECT_EQ(M().pit.mode(0), 2);

  second.reset();
  EXPECT_EQ(HiResTimer::InstallCount, 0);
  EXPECT_EQ(pc::getvect(0x08), bios);
  EXPECT_EQ(M().pit.mode(0), 3);
  EXPECT_EQ(M().pit.reload(0, M().now()), 65536u);
  ASSERT_EQ(spy->log.size(), 3u);  // control word 36h, then count 0 low and high
  EXPECT_EQ(spy->log[0].port, 0x43);
  EXPECT_EQ(spy->log[0].value, 0x36);
  for (int i : {1, 2}) {
    EXPECT_EQ(spy->log[i].port, 0x40);
    EXPECT_EQ(spy->log[i].value, 0x00);
  }
}

TEST_F(HiResTimerTest, CountsTicksAndChainsToTheBios) {
  HiResTimer timer;
  std::uint32_t ticks = HiResTimer::TickCount;
  std::uint32_t biosTicks = pc::BiosTicks();
  M().advanceTo(M().now() + 5 * kTick);
  EXPECT_EQ(HiResTimer::TickCount - ticks, 5u);
  EXPECT_EQ(pc::BiosTicks() - biosTicks, 5u);  // the time of day runs at its normal rate
}

TEST_F(HiResTimerTest, TickCountKeepsItsValueAcrossReinstall) {
  std::uint32_t ticks;
  {
    HiResTimer timer;
    M().advanceTo(M().now() + 3 * kTick);
    ticks = HiResTimer::TickCount;
  }
  M().advanceTo(M().now() + 3 * kTick);  // not counted: unhooked
  EXPECT_EQ(HiResTimer::TickCount, ticks);
  HiResTimer again;
  EXPECT_EQ(HiResTimer::TickCount, ticks);
}

TEST_F(HiResTimerTest, IdleStopwatchReadsZero) {
  HiResTimer timer;
  EXPECT_EQ(timer.Elapsed(), 0u);
  EXPECT_EQ(timer.Stop(), 0u);

  timer.Start();
  EXPECT_EQ(timer.Running, 1);
  M().advanceTo(M().now() + 3 * kTick);
  EXPECT_GT(timer.Stop(), 150000u);
  EXPECT_EQ(timer.Running, 0);
  EXPECT_EQ(timer.StartCount, 0);
  EXPECT_EQ(timer.StartTicks, 0u);

  M().advanceTo(M().now() + kTick);
  EXPECT_EQ(timer.Elapsed(), 0u);
  EXPECT_EQ(timer.Stop(), 0u);
}

TEST_F(HiResTimerTest, StartAndElapsedLatchThenReadLowAndHighByte) {
  auto spy = std::make_unique<support::PortSpy>(0x40, 0x43, &M().pit);  // outlives the timer
  HiResTimer timer;
  for (int read = 0; read < 3; ++read) {
    spy->clear();
    if (read == 0)
      timer.Start();
    else
      timer.Elapsed();
    ASSERT_EQ(spy->log.size(), 3u) << read;
    EXPECT_TRUE(spy->log[0].write);
    EXPECT_EQ(spy->log[0].port, 0x43);
    EXPECT_EQ(spy->log[0].value, 0x00);  // counter latch, channel 0
    for (int i : {1, 2}) {
      EXPECT_FALSE(spy->log[i].write);
      EXPECT_EQ(spy->log[i].port, 0x40);
    }
    if (read == 0) {
      EXPECT_EQ(timer.StartCount, spy->log[1].value | (spy->log[2].value << 8));
    }
  }
}

// The stopwatch gives the interval between its two latches whatever the
// phase of the counter: right on a reload (the tick still pending), just
// after it, mid-period and just before the next one, and for reads that
// themselves fall on a reload. A tick delivered on the way costs its
// handler's time, so the moments of the latches are taken from the clock.
TEST_F(HiResTimerTest, MeasuresTheIntervalBetweenItsLatchesAtEveryPhase) {
  const pc::Time intervals[] = {10, 1193, 65534, 65535, 65536, 65537, 131072, 10 * 65536 + 123, 4200000, 4200001};
  const pc::Time phases[] = {0, 1, 2, 3, 4, 100, 32768, 65533, 65535};
  HiResTimer timer;
  for (pc::Time clocks : intervals) {
    for (pc::Time phase : phases) {
      M().advanceTo(NextReload(M().now() + 10) + phase - 1);
      pc::Time latch = M().now() + 1;  // Start's latch command costs one access
      timer.Start();
      ASSERT_EQ(M().pit.count(0, latch), timer.StartCount);
      M().advanceTo(latch + clocks - 1);
      pc::Time read = M().now() + 1;
      EXPECT_EQ(timer.Elapsed(), HiResClocksToMicroseconds(static_cast<std::uint32_t>(read - latch)))
          << clocks << " clocks, phase " << phase;
      pc::Time stop = M().now() + 1;
      EXPECT_EQ(timer.Stop(), HiResClocksToMicroseconds(static_cast<std::uint32_t>(stop - latch)))
          << clocks << " clocks, phase " << phase;
    }
  }
}

TEST_F(HiResTimerTest, ConvertsMeasuredIntervalsAtOneThousandOneHundredNinetyThreePerMillisecond) {
  const struct {
    pc::Time clocks;
    std::uint32_t us;
  } cases[] = {{65536, 54933}, {4200000, 3520536}, {4200001, 3520000}};
  HiResTimer timer;
  for (const auto& c : cases) {
    M().advanceTo(NextReload(M().now() + 10) + 30000);
    pc::Time latch = M().now() + 1;
    timer.Start();
    M().advanceTo(latch + c.clocks - 1);
    ASSERT_EQ(M().now() + 1, latch + c.clocks);
    EXPECT_EQ(timer.Stop(), c.us) << c.clocks;
  }
}

// Interrupts were off across a reload when Start ran: the tick is pending
// and runs as Start enables interrupts, just after the latch.
TEST_F(HiResTimerTest, StartTakesInATickThatWasPendingAtTheLatch) {
  HiResTimer timer;
  for (pc::Time phase : {1, 2, 3}) {
    pc::Time latch = NextReload(M().now() + 10) + phase;
    pc::disable();
    M().advanceTo(latch - 1);
    std::uint32_t before = HiResTimer::TickCount;
    timer.Start();
    ASSERT_EQ(HiResTimer::TickCount, before + 1) << "the pending tick ran in Start";
    EXPECT_EQ(timer.StartTicks, HiResTimer::TickCount) << phase;
    EXPECT_GE(timer.StartCount, 0xFFFD);
    M().advanceTo(latch + 1000 - 1);
    EXPECT_EQ(timer.Elapsed(), 838u) << phase;  // 1000 clocks
  }
}

}  // namespace
