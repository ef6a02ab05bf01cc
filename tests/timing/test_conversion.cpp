// The stopwatch's arithmetic: counting input clocks across ticks and
// turning them into microseconds.
#include <gtest/gtest.h>

#include "timing/HiResTimer.h"

namespace {

struct ClockCase {
  std::uint32_t ticks;
  std::uint16_t startCount;
  std::uint16_t count;
  std::uint32_t clocks;
};

TEST(HiResElapsedClocks, CountsTheClocksOfEveryPeriod) {
  const ClockCase cases[] = {
      {0, 50000, 40000, 10000},  // within one period
      {0, 40000, 40000, 0},      // no time at all
      {0, 100, 65000, 636},      // reloaded, tick not yet counted: 16-bit wrap
      {1, 30000, 30000, 65536},  // exactly one full tick
      {1, 30000, 0, 30000},      // the count has just reloaded
      {1, 1, 65535, 2},          // one clock each side of the reload
      {2, 20000, 50000, 65536 + 20000 + 15536},
      {3, 0, 0, 2u * 65536u},  // start and read both at a reload
      {1000, 65535, 1, 999u * 65536u + 65535u + 65535u},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HiResElapsedClocks(c.ticks, c.startCount, c.count), c.clocks)
        << "ticks " << c.ticks << " start " << c.startCount << " count " << c.count;
  }
}

TEST(HiResClocksToMicroseconds, ExactBelowTheLimitWholeMillisecondsAbove) {
  const struct {
    std::uint32_t clocks;
    std::uint32_t us;
  } cases[] = {
      {0, 0},
      {1, 0},
      {2, 1},
      {1193, 1000},
      {65536, 54933},      // one full tick
      {4200000, 3520536},  // the last exact interval
      {4200001, 3520000},  // one clock more: whole milliseconds
      {4201192, 3521000},
      {0xFFFFFFFFu, 3600140000u},  // the product never leaves 32 bits
  };
  for (const auto& c : cases) EXPECT_EQ(HiResClocksToMicroseconds(c.clocks), c.us) << c.clocks;
}

}  // namespace
