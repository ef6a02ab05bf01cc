/*
 * Checks the fixed-point cosine table and SinCos against exact values and the standard library.
 * Angles count tenths of a degree, and 65536 stands for 1.0. The table covers 0 to 90 degrees, so
 * the expected values for other angles are mirrored or negated entries of it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine3d/CosTable.h"
#include "engine3d/SinCos.h"

namespace {

TEST(CosTable, MatchesTheRoundedCosineEverywhere) {
  EXPECT_EQ(CosTable[0], 65536);
  EXPECT_EQ(CosTable[450], 46341);
  EXPECT_EQ(CosTable[900], 0);
  for (int n = 0; n <= 900; ++n) {
    const double exact = 65536.0 * std::cos(n * 0.1 * std::numbers::pi / 180.0);
    EXPECT_EQ(CosTable[n], static_cast<Fixed>(std::lround(exact))) << "entry " << n;
  }
}

struct SinCosCase {
  int angle;
  Fixed cosine, sine;
};

TEST(SinCos, QuadrantsAndFolding) {
  const Fixed h = 46341;  // cos 45 degrees
  // 32767 is nine full turns (32400) plus 367, so the sine is entry 900 - 367. -32768 folds to
  // 3232, in the last quadrant: cosine entry 368, sine minus entry 532.
  const SinCosCase cases[] = {
      {0, 65536, 0},
      {3600, 65536, 0},
      {900, 0, 65536},
      {-900, 0, -65536},
      {1800, -65536, 0},
      {2700, 0, -65536},
      {4500, 0, 65536},
      {450, h, h},
      {1350, -h, h},
      {2250, -h, -h},
      {3150, h, -h},
      {-450, h, -h},
      {7200, 65536, 0},
      {-3600, 65536, 0},
      {32767, CosTable[367], CosTable[900 - 367]},
      {-32768, CosTable[3600 - 3232], -CosTable[3232 - 2700]},
      // Quadrant borders: 901, 1801, 2699.
      {901, -CosTable[899], CosTable[1]},
      {1801, -CosTable[1], -CosTable[899]},
      {2699, -CosTable[899], -CosTable[1]},
  };
  for (const auto& c : cases) {
    // Start values that no case expects, so an output left unwritten fails.
    Fixed cosine = 123, sine = 456;
    SinCos(static_cast<Angle>(c.angle), cosine, sine);
    EXPECT_EQ(cosine, c.cosine) << "angle " << c.angle;
    EXPECT_EQ(sine, c.sine) << "angle " << c.angle;
  }
}

TEST(SinCos, NegativeAngleNegatesOnlyTheSine) {
  for (int a = 0; a <= 3600; ++a) {
    Fixed c1, s1, c2, s2;
    SinCos(static_cast<Angle>(a), c1, s1);
    SinCos(static_cast<Angle>(-a), c2, s2);
    ASSERT_EQ(c2, c1) << a;
    ASSERT_EQ(s2, -s1) << a;
    // Close to the true values everywhere.
    const double rad = a * 0.1 * std::numbers::pi / 180.0;
    // Rounding to a whole number costs up to 0.5; the rest allows for double error.
    ASSERT_NEAR(c1, 65536.0 * std::cos(rad), 0.5001) << a;
    ASSERT_NEAR(s1, 65536.0 * std::sin(rad), 0.5001) << a;
  }
}

}  // namespace
