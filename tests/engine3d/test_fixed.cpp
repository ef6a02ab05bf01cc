#include "engine3d/Fixed.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace {

struct BinaryCase {
  Fixed a, b, expected;
};

TEST(FixedMul, RoundsHalvesUpAndWraps) {
  const BinaryCase cases[] = {
      {0x18000, 0x18000, 0x24000},  // 1.5 * 1.5 = 2.25
      {1, 0x8000, 1},               // +half of the last bit rounds up
      {-1, 0x8000, 0},              // -half of the last bit rounds up too
      {3, 0x8000, 2},               // 1.5 steps -> 2
      {-3, 0x8000, -1},             // -1.5 steps -> -1
      {1, 0x7FFF, 0},               // just under a half rounds down
      {-1, 0x8001, -1},             // just over a half (negative) rounds down
      {-0x18000, 0x18000, -0x24000},
      {-0x10000, -0x10000, 0x10000},
      {0x1000000, 0x1000000, 0},         // 256 * 256 = 65536 wraps to 0
      {0x1000000, 0x800000, INT32_MIN},  // 256 * 128 wraps to -32768.0
      {INT32_MIN, INT32_MIN, 0},         // 2^62 >> 16 = 2^46, low 32 bits 0
      {INT32_MAX, 0x10000, INT32_MAX},
  };
  for (const auto& c : cases) EXPECT_EQ(FixedMul(c.a, c.b), c.expected) << c.a << " * " << c.b;
}

TEST(FixedMul, OneIsNeutral) {
  const Fixed xs[] = {0, 1, -1, 0x8000, -0x8000, 12345678, -12345678, INT32_MAX, INT32_MIN};
  for (Fixed x : xs) {
    EXPECT_EQ(FixedMul(kFixedOne, x), x);
    EXPECT_EQ(FixedMul(x, kFixedOne), x);
  }
}

TEST(FixedDiv, TruncatesTowardsZero) {
  const BinaryCase cases[] = {
      {0x10000, 0x30000, 21845},    // one third, truncated
      {-0x10000, 0x30000, -21845},  // not floored to -21846
      {-3, 0x20000, -1},            // -1.5 steps -> -1, not -2
      {3, 0x20000, 1},
      {3, -0x20000, -1},
      {0x10000, 0x10000, 0x10000},
      {0x30000, 0x20000, 0x18000},
      {-0x30000, -0x20000, 0x18000},
      {0x40000000, 1, 0},  // 16384.0 / 2^-16 = 2^46: low 32 bits are 0
  };
  for (const auto& c : cases) EXPECT_EQ(FixedDiv(c.a, c.b), c.expected) << c.a << " / " << c.b;
}

TEST(FixedDiv, ZeroDivisorGivesLargestValueOfTheDividendsSign) {
  EXPECT_EQ(FixedDiv(5, 0), INT32_MAX);
  EXPECT_EQ(FixedDiv(0, 0), INT32_MAX);
  EXPECT_EQ(FixedDiv(-5, 0), INT32_MIN);
}

TEST(FixedSums, WrapInThirtyTwoBits) {
  EXPECT_EQ(FixedAdd(INT32_MAX, 1), INT32_MIN);
  EXPECT_EQ(FixedSub(INT32_MIN, 1), INT32_MAX);
  EXPECT_EQ(FixedNeg(INT32_MIN), INT32_MIN);
  EXPECT_EQ(FixedNeg(0x10000), -0x10000);
  EXPECT_EQ(IntToFixed(300), 300 * 65536);
  EXPECT_EQ(IntToFixed(-1), -65536);
  EXPECT_EQ(IntToFixed(0x8000), INT32_MIN);
}

}  // namespace
