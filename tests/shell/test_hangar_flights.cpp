// Each shipped airplane flown through the whole frame loop, as a pilot
// flies it: full throttle with the stick held back until it lifts off, then
// centred until it has climbed to 15 m; then down to a landing and a stop,
// either at idle with a steady hand holding the nose at the best glide's
// attitude, or in instructor mode as the README's first flight lands. Runs
// the start-up and the passes in a child process, as a real run does.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "flight/FlightFigures.h"
#include "flight/FlightParams.h"
#include "flight/FlightState.h"
#include "flight/Thermals.h"
#include "flight/Wind.h"
#include "shell/AirplaneUpdate.h"
#include "shell/FrameLoop.h"
#include "shell/SimState.h"
#include "shell/Startup.h"
#include "support/FlyingField.h"
#include "support/FreshState.h"

namespace {

constexpr int kPassesPerSecond = 70;

// Starts the simulator in the field with the shipped airplane `name` and
// flies its first pass.
void StartWith(const support::FlyingField& field, const std::string& name) {
  for (const char* ext : {".POL", ".FM"})
    std::filesystem::copy_file(std::string(SKYRIG_FLY_DIR) + "/" + name + ext, field.path(name + ext),
                               std::filesystem::copy_options::overwrite_existing);
  if (chdir(field.dir().c_str()) != 0) std::_Exit(9);
  support::StartInTheField((name + ".POL").c_str());
  RunFramePass(frameLoop);
}

// How the airplane comes down: a throttle in instructor mode, or below 0
// for idle with the steady hand on the elevator.
constexpr int kSteadyHand = -1;

// Reports on standard error the distance rolled before the wheels left the
// ground, the highest altitude, the crashes and how it ended.
void FlyACircuit(const support::FlyingField& field, const std::string& name, int approach) {
  StartWith(field, name);
  const FlightVars& s = flightState.state;
  const FlightFigures figures = MeasureFlightFigures(flightParams);
  const float floor = -ModelLowestY / 250.0f;
  float rolled = -1, highest = 0;
  int crashes = 0, pass = 0, stoppedFor = 0;
  bool climbing = true, touchedDown = false;
  std::string firstCrash;
  for (; pass < 240 * kPassesPerSecond && stoppedFor < 2 * kPassesPerSecond; ++pass) {
    if (climbing) {
      sim.controls.throttle = 100;
      // Down twice, stick back, until it flies; then centred.
      sim.controls.elevator = s.pos_z < floor + 1 ? -20 : 0;
      if (s.pos_z > 15) {
        climbing = false;
        sim.controls.elevator = 0;
        sim.controls.throttle = static_cast<std::int16_t>(std::max(approach, 0));
        sim.requests.instructor = approach != kSteadyHand;
      }
    }
    // Once the wheels touch the hand lets go of the stick and presses `a`
    // (level the wings and the nose once).
    if (!touchedDown && !climbing && airplaneUpdate.onGround) {
      touchedDown = true;
      sim.requests.level = 1;
    }
    if (touchedDown) sim.controls.elevator = 0;
    if (!climbing && approach == kSteadyHand && !touchedDown) {
      sim.controls.elevator = static_cast<std::int16_t>(SteadyHandElevator(s, figures.glideAttitude));
    }
    RunFramePass(frameLoop);
    if (sim.requests.restart != 0 && crashes++ == 0)
      firstCrash = " first at " + std::to_string(pass / kPassesPerSecond) + " s " + (climbing ? "climbing" : "landing");
    if (rolled < 0 && s.pos_z > floor + 0.5f) rolled = std::hypot(s.pos_x - kStartNorth, s.pos_y);
    highest = std::max(highest, s.pos_z);
    // Down: its wheels on the ground (within 5 cm), slower than a walk.
    stoppedFor = !climbing && s.pos_z < floor + 0.05f && s.vt < 3 ? stoppedFor + 1 : 0;
  }
  std::fprintf(
      stderr,
      "rolled %.0f highest %.0f crashes %d landed %d after %d s%s (%.1f m up at %.1f m/s, pitch %.0f bank %.0f)\n",
      rolled, highest, crashes, stoppedFor > 0 ? 1 : 0, pass / kPassesPerSecond, firstCrash.c_str(), s.pos_z, s.vt,
      s.theta * 57.3, s.phi * 57.3);
  std::_Exit(0);
}

struct Circuit {
  const char* name;
  const char* rolled;      // the take-off run, metres (a regular expression)
  int instructorThrottle;  // the throttle it lands with in instructor mode
};

// Each rolls no farther than its own distance before it lifts off. The
// glider lands in instructor mode with 5 % throttle: held level at idle
// its long wing stalls.
const Circuit kCircuits[] = {
    {"TRAINER", "[0-9]|1[0-9]", 0},     {"ACRO", "[0-9]|1[0-9]", 0},  {"GLIDER", "[0-9]|[1-4][0-9]", 5},
    {"PARKFLY", "[0-9]|[1-3][0-9]", 0}, {"SPORT", "[0-9]|1[0-9]", 0},
};

// The glider at idle, 60 m up, glides straight from 40 m before the centre
// of a thermal of the given level (0: none) across its core for 15 s, the
// steady hand holding its best glide; reports the height it gained.
void GlideThroughACore(const support::FlyingField& field, int thermals) {
  StartWith(field, "GLIDER");
  const FlightFigures figures = MeasureFlightFigures(flightParams);
  sim.wind.setting.thermals = thermals;
  const Thermal core = ThermalAt(1, 0, sim.wind.time, 0, 0, kGustSeed);
  FlightVars& s = flightState.state;
  s.pos_x = static_cast<float>(core.north);
  s.pos_y = static_cast<float>(core.east - 40);
  s.pos_z = 60;
  s.psi = kStartHeading;  // east, towards the centre
  s.vt = static_cast<float>(figures.glideSpeed);
  s.alpha = 0.05f;
  s.theta = static_cast<float>(figures.glideAttitude / 57.29578);
  airplaneUpdate.onGround = 0;
  sim.controls.throttle = 0;
  for (int pass = 0; pass < 15 * kPassesPerSecond; ++pass) {
    sim.controls.elevator = static_cast<std::int16_t>(SteadyHandElevator(s, figures.glideAttitude));
    RunFramePass(frameLoop);
  }
  std::fprintf(stderr, "climbed %+.0f m\n", s.pos_z - 60.0);
  std::_Exit(0);
}

using HangarFlightDeathTest = support::SimulatorTest;

TEST_F(HangarFlightDeathTest, WithThermalsOnTheGliderClimbsInACore) {
  support::FlyingField field;
  // The weakest thermals lift it some 2 m/s; in still air it sinks.
  EXPECT_EXIT(GlideThroughACore(field, 1), ::testing::ExitedWithCode(0), "climbed \\+(1[5-9]|[2-4][0-9]) m");
  support::FlyingField still;
  EXPECT_EXIT(GlideThroughACore(still, 0), ::testing::ExitedWithCode(0), "climbed -[1-9][0-9]? m");
}

TEST_F(HangarFlightDeathTest, EachAirplaneTakesOffWithinItsDistanceAndLandsAtIdle) {
  for (const Circuit& c : kCircuits) {
    support::FlyingField field;
    EXPECT_EXIT(FlyACircuit(field, c.name, kSteadyHand), ::testing::ExitedWithCode(0),
                std::string("rolled (") + c.rolled + ") highest (1[5-9]|[2-9][0-9]) crashes 0 landed 1 after ")
        << c.name;
  }
}

TEST_F(HangarFlightDeathTest, EachAirplaneLandsInInstructorMode) {
  for (const Circuit& c : kCircuits) {
    support::FlyingField field;
    EXPECT_EXIT(FlyACircuit(field, c.name, c.instructorThrottle), ::testing::ExitedWithCode(0),
                "highest (1[5-9]|[2-9][0-9]) crashes 0 landed 1 after ")
        << c.name;
  }
}

}  // namespace
