// Wind and gusts: the setting from SKYRIG_WIND and from the keys with their
// messages, and flights in wind through the whole frame loop (drift in the
// air, the wheels holding on the ground, the take-off roll, gusts). The
// flights run the start-up and the passes in a child process, as a real run
// does.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "flight/FlightState.h"
#include "flight/Wind.h"
#include "shell/AirplaneUpdate.h"
#include "shell/Controls.h"
#include "shell/FrameLoop.h"
#include "shell/SimState.h"
#include "shell/Startup.h"
#include "support/FlyingField.h"
#include "support/FreshState.h"

namespace {

using WindTest = support::SimulatorTest;

TEST(WindSettingText, ReadsSpeedDirectionAndGustsOrRefusesTheWhole) {
  struct Case {
    const char* text;
    bool ok;
    double speed, direction;
    int gusts;
    int thermals = 0;
  };
  const Case cases[] = {
      {"4", true, 4, 0, 0},
      {"4,270", true, 4, 270, 0},
      {"4,270,1", true, 4, 270, 1},
      {" 5.5 , 90 , 3 ", true, 5.5, 90, 3},
      {"0,0,2", true, 0, 0, 2},
      {"25,360", true, 25, 0, 0},
      {"", false, 0, 0, 0},
      {"fast", false, 0, 0, 0},
      {"4,", false, 0, 0, 0},
      {",270", false, 0, 0, 0},
      {"4,270,1,2", true, 4, 270, 1, 2},
      {"0,0,0,3", true, 0, 0, 0, 3},
      {"4,270,1,4", false, 0, 0, 0},
      {"4,270,1,0.5", false, 0, 0, 0},
      {"4,270,1,2,1", false, 0, 0, 0},
      {"4;270", false, 0, 0, 0},
      {"4 m/s", false, 0, 0, 0},
      {"-1", false, 0, 0, 0},
      {"26", false, 0, 0, 0},
      {"4,361", false, 0, 0, 0},
      {"4,-10", false, 0, 0, 0},
      {"4,270,4", false, 0, 0, 0},
      {"4,270,1.5", false, 0, 0, 0},
      {"nan", false, 0, 0, 0},
      {"1e999", false, 0, 0, 0},
      {"0x10", false, 0, 0, 0},
      {"inf", false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    WindSetting w{7, 45, 1};
    EXPECT_EQ(ParseWind(c.text, w), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(w.speed, c.speed) << c.text;
      EXPECT_EQ(w.direction, c.direction) << c.text;
      EXPECT_EQ(w.gusts, c.gusts) << c.text;
      EXPECT_EQ(w.thermals, c.thermals) << c.text;
    } else {
      EXPECT_EQ(w.speed, 7) << c.text << ": a refused text leaves the setting alone";
    }
  }
}

TEST(WindSettingText, CompassPointsAreTheNearest) {
  const std::pair<double, const char*> cases[] = {{0, "N"},    {22, "N"},  {23, "NE"},  {45, "NE"}, {90, "E"},
                                                  {135, "SE"}, {180, "S"}, {225, "SW"}, {270, "W"}, {315, "NW"},
                                                  {337, "NW"}, {338, "N"}, {359.9, "N"}};
  for (auto [degrees, point] : cases) EXPECT_STREQ(CompassPoint(degrees), point) << degrees;
}

TEST_F(WindTest, TheEnvironmentVariableSetsTheWindAndABadOneIsSaidOnce) {
  setenv("SKYRIG_WIND", "4,270,1", 1);
  testing::internal::CaptureStderr();
  ReadWindSetting();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(sim.wind.setting.speed, 4);
  EXPECT_EQ(sim.wind.setting.direction, 270);
  EXPECT_EQ(sim.wind.setting.gusts, 1);

  sim.wind = Wind{};
  setenv("SKYRIG_WIND", "4,west", 1);
  testing::internal::CaptureStderr();
  ReadWindSetting();
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("SKYRIG_WIND=4,west"), std::string::npos) << said;
  EXPECT_NE(said.find("without wind"), std::string::npos) << said;
  EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line: " << said;
  EXPECT_TRUE(WindCalm(sim.wind));

  unsetenv("SKYRIG_WIND");
  testing::internal::CaptureStderr();
  ReadWindSetting();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(WindCalm(sim.wind));
}

TEST_F(WindTest, TheKeysStepTheWindAndSayEachChange) {
  const std::pair<int, const char*> presses[] = {
      {'w', "Wind 2 m/s from N"},
      {'w', "Wind 4 m/s from N"},
      {'W', "Wind 4 m/s from NE"},
      {'W', "Wind 4 m/s from E"},
      {'W', "Wind 4 m/s from SE"},
      {'W', "Wind 4 m/s from S"},
      {'W', "Wind 4 m/s from SW"},
      {'W', "Wind 4 m/s from W"},
      {'w', "Wind 6 m/s from W"},
      {'w', "Wind 8 m/s from W"},
      {'w', "Wind 0 m/s from W"},
      {'W', "Wind 0 m/s from NW"},
      {'W', "Wind 0 m/s from N"},
      {'g', "Gusts 1"},
      {'g', "Gusts 2"},
      {'g', "Gusts 3"},
      {'g', "Gusts 0"},
      {'t', "Thermals 1"},
      {'t', "Thermals 2"},
      {'t', "Thermals 3"},
      {'t', "Thermals 0"},
  };
  for (auto [key, text] : presses) {
    sim.hud.frames = 0;
    ApplyKey(key, 0);
    EXPECT_STREQ(sim.hud.text, text);
    EXPECT_EQ(sim.hud.frames, 10) << text << ": shown as the zoom is";
  }
  EXPECT_TRUE(WindCalm(sim.wind));
  // From a speed set at start between the steps, the next step above it.
  sim.wind.setting.speed = 5;
  ApplyKey('w', 0);
  EXPECT_EQ(sim.wind.setting.speed, 6);
}

// What a flight in the field is given and what it reports.
struct Flight {
  WindSetting wind;
  bool inTheAir = false;  // level at 80 m instead of standing on the start line
  int throttle = 0;
  int elevator = 0;
  double seconds = 30;  // flight-model time
};

struct Outcome {
  double north = 0, east = 0;          // where it ended, m
  double liftOffEast = -1;             // the east position where it left the ground for good
  double minSpeed = 99, maxSpeed = 0;  // airspeed from the fifth second on
  double time = 0;                     // flight-model seconds flown
  std::vector<float> speeds;           // airspeed pass by pass
  double lowest = 1e9;                 // altitude, m
};

// Starts in the field, lets the airplane come to rest on the start line
// (or puts it into level flight high up), sets the wind and flies; the
// outcome goes to standard error as numbers.
Outcome Fly(const Flight& f) {
  support::StartInTheField();
  RunFramePass(frameLoop);
  FlightVars& s = flightState.state;
  if (f.inTheAir) {
    s.pos_z = 80;
    s.vt = 14.0f;
    s.theta = 0.08f;
    s.alpha = 0.08f;
    airplaneUpdate.onGround = 0;
    // Two passes up there before the wind comes: a pass finds the ground
    // contact where the pass before placed the airplane, so after the
    // first the airplane still counts as on its wheels, and a step in wind
    // would take it for a lift-off, carrying on its speed over the ground.
    RunFramePass(frameLoop);
    RunFramePass(frameLoop);
  } else {
    // The start's roll at 2 m/s comes to rest.
    for (int pass = 0; pass < 400; ++pass) RunFramePass(frameLoop);
  }
  sim.wind.setting = f.wind;
  Outcome o;
  const double startNorth = s.pos_x, startEast = s.pos_y;
  bool wasOnGround = true;
  double liftOffTime = -1;
  while (o.time < f.seconds) {
    sim.controls.throttle = static_cast<std::int16_t>(f.throttle);
    sim.controls.elevator = static_cast<std::int16_t>(f.elevator);
    // The pass steps the flight by the frame time the pass before measured.
    const double dt = sim.frameTime / 2000000.0;
    RunFramePass(frameLoop);
    o.time += dt;
    // The first lift-off after which it stays in the air for a second.
    const bool onGround = airplaneUpdate.onGround != 0;
    if (liftOffTime < 0 || o.time - liftOffTime < 1) {
      if (wasOnGround && !onGround) {
        o.liftOffEast = s.pos_y - startEast;
        liftOffTime = o.time;
      }
      if (onGround) o.liftOffEast = liftOffTime = -1;
    }
    wasOnGround = onGround;
    o.speeds.push_back(s.vt);
    o.lowest = std::min(o.lowest, static_cast<double>(s.pos_z));
    if (o.time > 5) {
      o.minSpeed = std::min(o.minSpeed, static_cast<double>(s.vt));
      o.maxSpeed = std::max(o.maxSpeed, static_cast<double>(s.vt));
    }
  }
  o.north = s.pos_x - startNorth;
  o.east = s.pos_y - startEast;
  return o;
}

void Report(const Outcome& o) {
  std::fprintf(stderr, "north %.4f east %.4f liftoff %.3f speed %.3f %.3f time %.4f lowest %.2f\n", o.north, o.east,
               o.liftOffEast, o.minSpeed, o.maxSpeed, o.time, o.lowest);
}

// Runs the flights in turn in a child process; `judge` gets their outcomes
// and says whether they are as they should be.
template <typename Judge>
void FlyAndJudge(const support::FlyingField& field, std::initializer_list<Flight> flights, Judge judge) {
  if (chdir(field.dir().c_str()) != 0) std::exit(9);
  std::vector<Outcome> outcomes;
  for (const Flight& f : flights) {
    support::FreshSimulator();
    outcomes.push_back(Fly(f));
    Report(outcomes.back());
  }
  std::fprintf(stderr, "verdict %s\n", judge(outcomes) ? "ok" : "wrong");
  std::_Exit(0);
}

using WindFlightDeathTest = support::SimulatorTest;

TEST_F(WindFlightDeathTest, ALevelFlightAcrossTheWindDriftsDownwindAtTheWindSpeed) {
  support::FlyingField field;
  // Heading east at cruise power; a wind of 5 m/s from the north carries it
  // south. The air-relative flight is the calm one, so the difference of
  // the two tracks is the drift: the wind at its height, above the
  // gradient's top.
  const Flight calm{{}, true, 60, 0, 12};
  const Flight north{{5, 0, 0}, true, 60, 0, 12};
  EXPECT_EXIT(FlyAndJudge(field, {calm, north},
                          [](const std::vector<Outcome>& o) {
                            const double south = -(o[1].north - o[0].north) / o[1].time;
                            const double along = (o[1].east - o[0].east) / o[1].time;
                            const double wind = 5 * WindProfile(kProfileTop);
                            return o[0].lowest > kProfileTop && std::fabs(south - wind) < 0.1 &&
                                   std::fabs(along) < 0.1 && o[0].time == o[1].time;
                          }),
              ::testing::ExitedWithCode(0), "verdict ok");
}

TEST_F(WindFlightDeathTest, TheTakeOffRollIsShorterIntoWindAndLongerDownwind) {
  support::FlyingField field;
  // Heading east: from the east is a headwind, from the west a tailwind.
  const Flight calm{{}, false, 100, -30, 15};
  const Flight head{{5, 90, 0}, false, 100, -30, 15};
  const Flight tail{{5, 270, 0}, false, 100, -30, 15};
  EXPECT_EXIT(FlyAndJudge(field, {calm, head, tail},
                          [](const std::vector<Outcome>& o) {
                            return o[0].liftOffEast > 0 && o[1].liftOffEast > 0 && o[2].liftOffEast > 0 &&
                                   o[1].liftOffEast < 0.9 * o[0].liftOffEast &&
                                   o[2].liftOffEast > 1.1 * o[0].liftOffEast;
                          }),
              ::testing::ExitedWithCode(0), "verdict ok");
}

TEST_F(WindFlightDeathTest, AtRestWithIdleThrottleTheWheelsHoldItWithinTheirGripAndItFeelsTheHeadwind) {
  support::FlyingField field;
  // Into wind, downwind, from either side, and gusting; 30 s each. All of
  // them the wheels hold: none pushes past their grip sideways or past
  // their rolling resistance from behind (gusts of level 3 in 8 m/s do:
  // they blow near the ground at the strength of 3 m, beyond the grip).
  const Flight head{{5, 90, 0}, false, 0, 0, 30};
  const Flight tail{{5, 270, 0}, false, 0, 0, 30};
  const Flight left{{5, 0, 0}, false, 0, 0, 30};
  const Flight right{{5, 180, 0}, false, 0, 0, 30};
  const Flight gusting{{8, 45, 1}, false, 0, 0, 30};
  EXPECT_EXIT(FlyAndJudge(field, {head, tail, left, right, gusting},
                          [](const std::vector<Outcome>& o) {
                            for (const Outcome& x : o)
                              if (!(std::hypot(x.north, x.east) < 0.5) || x.time < 30) return false;
                            // Facing into wind it feels the wind at its height
                            // as airspeed; with the wind from behind, none.
                            const double felt = 5 * WindProfile(o[0].lowest);
                            return o[0].minSpeed > 0.95 * felt && o[0].maxSpeed < 1.05 * felt && felt < 2.5 &&
                                   o[1].maxSpeed < 0.2;
                          }),
              ::testing::ExitedWithCode(0), "verdict ok");
}

// Gusts of level 2 in 5 m/s (at 80 m a spread of about 1.3 m/s along and
// across the wind, 0.9 m/s up and down) move the airspeed by more than a
// metre a second and by less than the gusts' reach and the airplane's
// answer to them.
constexpr double kGustBand[2] = {1.0, 6.0};

TEST_F(WindFlightDeathTest, GustsGiveTheSameFlightTwiceAndMoveTheAirspeedWithinABand) {
  support::FlyingField field;
  const Flight steady{{5, 90, 0}, true, 100, 0, 20};
  const Flight gusts{{5, 90, 2}, true, 100, 0, 20};
  EXPECT_EXIT(
      FlyAndJudge(field, {steady, gusts, gusts},
                  [](const std::vector<Outcome>& o) {
                    // The gusts' airspeed against the steady wind's, pass by pass.
                    double most = 0;
                    for (std::size_t i = 0; i < o[0].speeds.size() && i < o[1].speeds.size(); ++i)
                      most = std::max(most, std::fabs(static_cast<double>(o[1].speeds[i] - o[0].speeds[i])));
                    std::fprintf(stderr, "most %.3f\n", most);
                    const bool same = o[1].north == o[2].north && o[1].east == o[2].east && o[1].speeds == o[2].speeds;
                    return same && o[0].lowest > 5 && o[1].lowest > 5 && most > kGustBand[0] && most < kGustBand[1];
                  }),
      ::testing::ExitedWithCode(0), "verdict ok");
}

}  // namespace
