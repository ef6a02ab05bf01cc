// The air's parts on their own: the turbulence filters against the Dryden
// figures they are built from, and the thermals' shape and lives.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "flight/Thermals.h"
#include "flight/Turbulence.h"
#include "flight/Wind.h"

namespace {

struct Spreads {
  double u = 0, v = 0, w = 0, p = 0;
};

// The filters stepped `steps` times at `airspeed` and `dt` along a straight
// path; the spreads of what they gave.
Spreads FlyThrough(const TurbulenceFigures& f, double airspeed, double dt, int steps) {
  TurbulenceState state;
  std::uint64_t random = kGustSeed;
  double sum[4] = {}, square[4] = {};
  for (int i = 0; i < steps; ++i) {
    const Gust g = StepTurbulence(state, f, random, airspeed, dt, 0, 1.0, 1.4);
    const double x[4] = {g.along, g.across, g.vertical, g.p};
    for (int k = 0; k < 4; ++k) {
      sum[k] += x[k];
      square[k] += x[k] * x[k];
    }
  }
  double s[4];
  for (int k = 0; k < 4; ++k) s[k] = std::sqrt(square[k] / steps - (sum[k] / steps) * (sum[k] / steps));
  return {s[0], s[1], s[2], s[3]};
}

TEST(Turbulence, TheFiltersGiveTheModelsSpreadAtEveryLevelHeightAndStep) {
  struct Case {
    int level;
    double height, airspeed, dt;
  };
  const Case cases[] = {{1, 10, 15, 0.03}, {2, 30, 15, 0.03}, {3, 80, 15, 0.03},
                        {3, 3, 25, 0.05},  {2, 150, 8, 0.02}, {1, 50, 40, 0.1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "level " << c.level << " at " << c.height << " m");
    const TurbulenceFigures f = TurbulenceFiguresAt(c.level, 4.6, c.height, 1.4);
    // Two thousand length scales of the longest component.
    const int steps = static_cast<int>(2000 * f.lengthU / (c.airspeed * c.dt));
    const Spreads s = FlyThrough(f, c.airspeed, c.dt, steps);
    EXPECT_NEAR(s.u / f.sigmaU, 1, 0.05);
    EXPECT_NEAR(s.v / f.sigmaV, 1, 0.05);
    EXPECT_NEAR(s.w / f.sigmaW, 1, 0.05);
    EXPECT_NEAR(s.p / f.sigmaP, 1, 0.05);
  }
}

TEST(Turbulence, TheFiguresAreTheLowAltitudeModelsScaledByLevelAndWind) {
  // At 20 ft (6.1 m): L_w = 20 ft, L_u = L_v = 20 / (0.177 + 0.000823 * 20)^1.2 ft,
  // sigma_w = 0.1 W20 per level, sigma_u = sigma_v = sigma_w / (0.177 + 0.000823 * 20)^0.4.
  const TurbulenceFigures f = TurbulenceFiguresAt(2, 5, 6.096, 1.4);
  const double k = 0.177 + 0.000823 * 20;
  EXPECT_NEAR(f.lengthW, 6.096, 1e-9);
  EXPECT_NEAR(f.lengthU, 6.096 / std::pow(k, 1.2), 1e-9);
  EXPECT_NEAR(f.sigmaW, 1.0, 1e-12);
  EXPECT_NEAR(f.sigmaU, 1.0 / std::pow(k, 0.4), 1e-12);
  EXPECT_EQ(f.sigmaV, f.sigmaU);
  // Three times the level, three times the spread; no wind or level 0, none.
  EXPECT_NEAR(TurbulenceFiguresAt(3, 5, 40, 1.4).sigmaW, 3 * TurbulenceFiguresAt(1, 5, 40, 1.4).sigmaW, 1e-12);
  EXPECT_EQ(TurbulenceFiguresAt(0, 5, 40, 1.4).sigmaU, 0);
  EXPECT_EQ(TurbulenceFiguresAt(3, 0, 40, 1.4).sigmaU, 0);
  // Below 10 ft and above 1000 ft the model's ends hold.
  EXPECT_EQ(TurbulenceFiguresAt(1, 5, 0.2, 1.4).lengthU, TurbulenceFiguresAt(1, 5, 3.048, 1.4).lengthU);
  EXPECT_EQ(TurbulenceFiguresAt(1, 5, 900, 1.4).sigmaU, TurbulenceFiguresAt(1, 5, 304.8, 1.4).sigmaU);
}

}  // namespace
