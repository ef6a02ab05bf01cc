// The air's parts on their own: the turbulence filters against the Dryden
// figures they are built from, and the thermals' shape and lives.
#include <gtest/gtest.h>

#include <algorithm>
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

TEST(Thermals, EachIsBornAndFadesOverMinutesAndDriftsWithTheWind) {
  const double driftNorth = 1.5, driftEast = -2.0;
  for (int slot = 0; slot < kThermalSlots; ++slot) {
    SCOPED_TRACE(testing::Message() << "slot " << slot);
    Thermal before = ThermalAt(3, slot, 0, driftNorth, driftEast, kGustSeed);
    double lived = 0, longest = 0, biggestStep = 0;
    int births = 0;
    for (double t = 1; t <= 3 * 3600; t += 1) {
      const Thermal now = ThermalAt(3, slot, t, driftNorth, driftEast, kGustSeed);
      biggestStep = std::max(biggestStep, std::fabs(now.life - before.life));
      if (now.life > 0 && before.life == 0) ++births;
      lived = now.life > 0 ? lived + 1 : 0;
      longest = std::max(longest, lived);
      if (now.life > 0 && before.life > 0) {
        // Moving with the wind, and staying what it is.
        EXPECT_NEAR(now.north - before.north, driftNorth, 1e-6);
        EXPECT_NEAR(now.east - before.east, driftEast, 1e-6);
        EXPECT_EQ(now.radius, before.radius);
        EXPECT_EQ(now.strength, before.strength);
        EXPECT_GE(now.radius, 90);
        EXPECT_LE(now.radius, 130);
      }
      before = now;
    }
    // Born and faded over a minute each (a smooth step of 60 s has a
    // slope of at most 1.5 / 60 a second), living some minutes.
    EXPECT_LT(biggestStep, 1.5 / 60 + 1e-9);
    EXPECT_GE(births, 15);
    EXPECT_GT(longest, 4 * 60);
    EXPECT_LT(longest, 10 * 60);
  }
  // The flight starts with the first one in its prime.
  EXPECT_EQ(ThermalAt(3, 0, 0, 0, 0, kGustSeed).life, 1);
  EXPECT_EQ(ThermalAt(0, 0, 0, 0, 0, kGustSeed).life, 0);
}

TEST(Thermals, TheCoreRisesTheRingSinksAndTheWholeCarriesNoAir) {
  const double R = 100, w = 4;
  EXPECT_EQ(ThermalProfile(0, R, w), w);
  EXPECT_GT(ThermalProfile(0.8 * R, R, w), 0);
  EXPECT_LT(ThermalProfile(0.9 * R, R, w), 0);
  EXPECT_NEAR(ThermalProfile(std::pow(1.5, 0.25) * R, R, w), -2 * w * std::exp(-1.5), 1e-12);
  EXPECT_EQ(ThermalProfile(4 * R, R, w), 0);
  // The air through rings of 0.1 m out to 3 R: as much down as up.
  double up = 0, down = 0;
  for (double r = 0.05; r < 3 * R; r += 0.1) {
    const double flow = ThermalProfile(r, R, w) * 2 * 3.14159265358979 * r * 0.1;
    (flow > 0 ? up : down) += flow;
  }
  EXPECT_NEAR((up + down) / up, 0, 1e-3);
  // Weaker near the ground, gone high up.
  Thermal t;
  t.radius = R;
  t.strength = w;
  t.life = 1;
  EXPECT_EQ(ThermalRise(t, 0, 0, 100), w);
  EXPECT_NEAR(ThermalRise(t, 0, 0, 30.0 / 8), w / 2, 1e-12);
  EXPECT_EQ(ThermalRise(t, 0, 0, 0), 0);
  EXPECT_EQ(ThermalRise(t, 0, 0, 1200), 0);
}

TEST(AirAt, IsTheGradedWindAndTheThermalsRiseInTheFlightModelsAndTheWorldsAxes) {
  Wind wind;
  wind.setting = {5, 270, 0, 3};  // from the west: towards east
  const Thermal first = ThermalAt(3, 0, 0, 0, 0, kGustSeed);
  for (double height : {0.5, 10.0, 100.0}) {
    SCOPED_TRACE(height);
    // Away from any thermal.
    const AirVelocity a = AirAt(wind, 5000, 5000, height);
    EXPECT_NEAR(a.east, 5 * WindProfile(height), 1e-12);
    EXPECT_NEAR(a.north, 0, 1e-12);
    EXPECT_EQ(a.up, 0);
    EXPECT_EQ(a.worldX(), -a.east);
    EXPECT_EQ(a.worldY(), a.up);
    EXPECT_EQ(a.worldZ(), a.north);
  }
  // In the first thermal's core at 100 m: the thermal drifts with the wind
  // of that height, so its centre there lies downwind of its centre in
  // calm air.
  const double drift = 5 * WindProfile(100);
  const Thermal there = ThermalAt(3, 0, 0, 0, drift, kGustSeed);
  EXPECT_NE(there.east, first.east);
  const AirVelocity core = AirAt(wind, there.north, there.east, 100);
  EXPECT_GT(core.up, 0.9 * there.strength);
  // No thermals, no rise; no gusts, no rotation.
  wind.setting.thermals = 0;
  EXPECT_EQ(AirAt(wind, there.north, there.east, 100).up, 0);
  const AirRates rates = GustRates(wind);
  EXPECT_EQ(rates.p, 0);
  EXPECT_EQ(rates.q, 0);
  EXPECT_EQ(rates.r, 0);
}

}  // namespace
