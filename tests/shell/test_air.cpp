// The air through the whole frame loop: turbulence against the model's own
// figures and what it does to the airplane, the same air twice, the wind
// gradient, and thermals that lift an airplane gliding at idle. Each
// flight runs the start-up and the passes in a child process, as a real
// run does.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "flight/Angles.h"
#include "flight/FlightState.h"
#include "flight/Thermals.h"
#include "flight/Turbulence.h"
#include "flight/Wind.h"
#include "shell/AirplaneUpdate.h"
#include "shell/FrameLoop.h"
#include "shell/SimState.h"
#include "shell/Startup.h"
#include "support/FlyingField.h"
#include "support/FreshState.h"

namespace {

// A flight in the air: where it starts, how high, how fast, with the
// sticks held still.
struct AirFlight {
  WindSetting wind;
  double seconds = 60;  // flight-model time
  double height = 80;
  float airspeed = 14.0f;
  double north = 5, east = 0;
  int throttle = 60, elevator = 0, aileron = 0, rudder = 0;
  // The pilot holds the height with the elevator: up a step when the
  // height two seconds on would lie below the start's, else none.
  bool holdHeight = false;
  // Or it holds an airspeed with the elevator (up a step when faster),
  // and a bank with the ailerons (a step when less), degrees; 0: none.
  double holdSpeed = 0;
  double holdBank = 0;
  // Or it holds the wings level: a step of aileron against a bank of more
  // than two degrees.
  bool holdLevel = false;
};

// Pass by pass, what the flight met and did.
struct Track {
  std::vector<double> along, across, vertical;  // the turbulence, m/s
  std::vector<double> sigmaU, sigmaV, sigmaW;   // its figures at the airplane
  std::vector<double> lengthU, lengthV, lengthW;
  std::vector<double> bank, height, airspeed, north, east;
  double time = 0;
};

Track Fly(const AirFlight& f) {
  support::StartInTheField();
  RunFramePass(frameLoop);
  FlightVars& s = flightState.state;
  s.pos_z = static_cast<float>(f.height);
  s.pos_x = static_cast<float>(f.north);
  s.pos_y = static_cast<float>(f.east);
  s.vt = f.airspeed;
  s.theta = 0.08f;
  s.alpha = 0.08f;
  airplaneUpdate.onGround = 0;
  sim.wind.setting = f.wind;
  Track t;
  while (t.time < f.seconds) {
    sim.controls.throttle = static_cast<std::int16_t>(f.throttle);
    int elevator = f.elevator;
    if (f.holdHeight) elevator = s.pos_z + 2 * flightState.rates.pos_z < f.height ? f.elevator - 1 : f.elevator;
    if (f.holdSpeed > 0) elevator = s.vt > f.holdSpeed ? f.elevator - 1 : f.elevator;
    sim.controls.elevator = static_cast<std::int16_t>(elevator);
    int aileron = f.aileron;
    if (f.holdBank != 0) aileron = std::remainder(s.phi, 2 * 3.14159265358979) < f.holdBank * kDegToRad ? 1 : 0;
    const double bankNow = std::remainder(s.phi, 2 * 3.14159265358979);
    if (f.holdLevel) aileron = bankNow > 2 * kDegToRad ? -1 : bankNow < -2 * kDegToRad ? 1 : 0;
    sim.controls.aileron = static_cast<std::int16_t>(aileron);
    sim.controls.rudder = static_cast<std::int16_t>(f.rudder);
    const double dt = sim.frameTime / 2000000.0;
    RunFramePass(frameLoop);
    t.time += dt;
    const Gust g = CurrentGust(sim.wind.turbulence, sim.wind.figures, f.wind.direction * kDegToRad);
    t.along.push_back(g.along);
    t.across.push_back(g.across);
    t.vertical.push_back(g.vertical);
    t.sigmaU.push_back(sim.wind.figures.sigmaU);
    t.sigmaV.push_back(sim.wind.figures.sigmaV);
    t.sigmaW.push_back(sim.wind.figures.sigmaW);
    t.lengthU.push_back(sim.wind.figures.lengthU);
    t.lengthV.push_back(sim.wind.figures.lengthV);
    t.lengthW.push_back(sim.wind.figures.lengthW);
    double bank = std::remainder(static_cast<double>(s.phi), 2 * 3.14159265358979);
    t.bank.push_back(bank);
    t.height.push_back(s.pos_z);
    t.airspeed.push_back(s.vt);
    t.north.push_back(s.pos_x);
    t.east.push_back(s.pos_y);
  }
  return t;
}

double Mean(const std::vector<double>& v) {
  double sum = 0;
  for (double x : v) sum += x;
  return v.empty() ? 0 : sum / static_cast<double>(v.size());
}

double Spread(const std::vector<double>& v) {
  const double m = Mean(v);
  double sum = 0;
  for (double x : v) sum += (x - m) * (x - m);
  return v.size() < 2 ? 0 : std::sqrt(sum / static_cast<double>(v.size() - 1));
}

// Flies each flight in turn in a child process (fresh simulator each);
// `judge` gets their tracks, may say what it measured, and says whether
// they are as they should be.
void FlyAndJudge(const support::FlyingField& field, const std::vector<AirFlight>& flights,
                 const std::function<bool(const std::vector<Track>&)>& judge) {
  if (chdir(field.dir().c_str()) != 0) std::exit(9);
  std::vector<Track> tracks;
  for (const AirFlight& f : flights) {
    support::FreshSimulator();
    tracks.push_back(Fly(f));
  }
  std::fprintf(stderr, "verdict %s\n", judge(tracks) ? "ok" : "wrong");
  std::_Exit(0);
}

using AirFlightDeathTest = support::SimulatorTest;

// The first passes after the airplane is put into the air still see the
// ground it stood on.
constexpr std::size_t kSettlePasses = 3;

// Level flight east at 80 m across a wind of 5 m/s from the north, 60 s
// at each gust level, and level 3 once more; the pilot holds the height
// and the wings level. A minute's flight is a few
// length scales of the turbulence along the wind (some 250 m at 80 m), so
// the spread it meets lies within the sampling error of so short a stretch
// of the model's: for a length scale L over a distance D one standard
// error of the spread is about sqrt(L / 2D); within two of them. (The
// filters alone, over thousands of length scales, hold the model's
// figures within 5 %.)
TEST_F(AirFlightDeathTest, TurbulenceHasTheModelsSpreadAndRocksTheAirplaneMoreAtEachLevel) {
  support::FlyingField field;
  std::vector<AirFlight> flights;
  for (int level : {0, 1, 2, 3, 3}) {
    AirFlight f;
    f.wind = {5, 0, level, 0};
    f.throttle = 50;
    f.holdHeight = true;
    f.holdLevel = true;
    flights.push_back(f);
  }
  EXPECT_EXIT(FlyAndJudge(field, flights,
                          [](const std::vector<Track>& t) {
                            bool ok = true;
                            double bankBefore = -1;
                            for (int level = 0; level <= 3; ++level) {
                              const Track& x = t[level];
                              const double got[3] = {Spread(x.along), Spread(x.across), Spread(x.vertical)};
                              const double set[3] = {Mean(x.sigmaU), Mean(x.sigmaV), Mean(x.sigmaW)};
                              const double length[3] = {Mean(x.lengthU), Mean(x.lengthV), Mean(x.lengthW)};
                              const double distance = Mean(x.airspeed) * x.time;
                              const double bank = Spread(x.bank) / kDegToRad;
                              const double height = Spread(x.height);
                              std::fprintf(
                                  stderr,
                                  "level %d: u %.3f of %.3f, v %.3f of %.3f, w %.3f of %.3f m/s; bank %.2f deg, "
                                  "height %.2f m, airspeed %.2f m/s (spreads); errors allowed %.2f %.2f %.2f\n",
                                  level, got[0], set[0], got[1], set[1], got[2], set[2], bank, height,
                                  Spread(x.airspeed), 2 * std::sqrt(length[0] / (2 * distance)),
                                  2 * std::sqrt(length[1] / (2 * distance)), 2 * std::sqrt(length[2] / (2 * distance)));
                              for (int i = 0; i < 3; ++i) {
                                if (level == 0) ok = ok && got[i] == 0 && set[i] == 0;
                                const double allowed = 2 * std::sqrt(length[i] / (2 * distance));
                                if (level > 0) ok = ok && set[i] > 0 && std::fabs(got[i] / set[i] - 1) < allowed;
                              }
                              ok = ok && bank > bankBefore && x.time >= 60;
                              bankBefore = bank;
                              for (std::size_t i = kSettlePasses; i < x.height.size(); ++i) ok = ok && x.height[i] > 20;
                            }
                            // Level 3 rocks the wings by several degrees against
                            // the pilot's ailerons, level 1 is a light chop.
                            ok = ok && Spread(t[3].bank) / kDegToRad > 5 && Spread(t[1].bank) / kDegToRad < 3;
                            // The same air twice.
                            ok = ok && t[4].along == t[3].along && t[4].vertical == t[3].vertical &&
                                 t[4].bank == t[3].bank && t[4].height == t[3].height && t[4].north == t[3].north &&
                                 t[4].east == t[3].east;
                            return ok;
                          }),
              ::testing::ExitedWithCode(0), "verdict ok");
}

// In a steady headwind of 5 m/s the airplane is taken in one pass from
// 10 m down to 0.5 m: its airspeed drops by the headwind it loses, as the
// gradient has it, against the same move in calm air.
TEST_F(AirFlightDeathTest, SinkingThroughTheGradientLosesTheHeadwindItLeavesAbove) {
  support::FlyingField field;
  auto child = [&] {
    if (chdir(field.dir().c_str()) != 0) std::exit(9);
    double drop[2] = {};
    for (int run = 0; run < 2; ++run) {
      support::FreshSimulator();
      AirFlight f;
      f.wind = run == 0 ? WindSetting{} : WindSetting{5, 90, 0, 0};
      f.height = 10;
      f.seconds = 2;
      f.throttle = 50;
      Fly(f);
      FlightVars& s = flightState.state;
      const float before = s.vt;
      s.pos_z = 0.5f;
      RunFramePass(frameLoop);
      drop[run] = before - s.vt;
    }
    const double lost = drop[1] - drop[0];
    const double expected = 5 * (WindProfile(10) - WindProfile(0.5));
    std::fprintf(stderr, "airspeed lost %.3f m/s, the profile's %.3f\n", lost, expected);
    std::fprintf(stderr, "verdict %s\n", std::fabs(lost / expected - 1) < 0.05 ? "ok" : "wrong");
    std::_Exit(0);
  };
  EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "verdict ok");
}

TEST(WindGradient, IsTheLogarithmicProfileWithTheSetWindAt10Metres) {
  EXPECT_DOUBLE_EQ(WindProfile(10), 1.0);
  EXPECT_NEAR(WindProfile(0.5), std::log(0.5 / 0.03) / std::log(10 / 0.03), 1e-12);
  EXPECT_NEAR(WindProfile(0.5), 0.4844, 1e-4);
  EXPECT_EQ(WindProfile(0), WindProfile(kLowestProfileHeight));
  EXPECT_EQ(WindProfile(500), WindProfile(kProfileTop));
  EXPECT_GT(WindProfile(kProfileTop), 1.2);
}

// An idle glide circling at 20 degrees of bank: in calm air, around the
// core of the flight's first thermal, and around a point beside it.
TEST_F(AirFlightDeathTest, AnIdleCircleInAThermalsCoreClimbsAndOutsideItSinksFaster) {
  support::FlyingField field;
  auto child = [&] {
    if (chdir(field.dir().c_str()) != 0) std::exit(9);
    AirFlight f;
    f.height = 150;
    f.seconds = 40;
    f.throttle = 0;
    f.holdSpeed = 10;
    f.holdBank = 20;
    // The calm circle's centre from the start, over its last 20 s.
    support::FreshSimulator();
    const Track calm = Fly(f);
    const std::size_t half = calm.north.size() / 2;
    const std::vector<double> n(calm.north.begin() + half, calm.north.end());
    const std::vector<double> e(calm.east.begin() + half, calm.east.end());
    const double centreNorth = Mean(n) - f.north, centreEast = Mean(e) - f.east;
    const Thermal core = ThermalAt(kMaxThermalLevel, 0, 0, 0, 0, kGustSeed);
    double climb[3] = {};
    climb[0] = (calm.height[half] - calm.height.back()) / -(calm.time / 2);
    for (int where = 1; where <= 2; ++where) {
      AirFlight g = f;
      g.wind = {0, 0, 0, kMaxThermalLevel};
      const double out = where == 1 ? 0 : 1.1 * core.radius + 40;
      g.north = core.north + out - centreNorth;
      g.east = core.east - centreEast;
      support::FreshSimulator();
      const Track t = Fly(g);
      climb[where] = (t.height.back() - t.height[half]) / (t.time / 2);
    }
    std::fprintf(stderr, "climb: calm %.2f, core %.2f, beside %.2f m/s (thermal %.0f m, %.1f m/s)\n", climb[0],
                 climb[1], climb[2], core.radius, core.strength);
    const bool ok = core.life == 1 && climb[0] < 0 && climb[1] > 0 && climb[2] < climb[0] - 0.3;
    std::fprintf(stderr, "verdict %s\n", ok ? "ok" : "wrong");
    std::_Exit(0);
  };
  EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "verdict ok");
}

}  // namespace
