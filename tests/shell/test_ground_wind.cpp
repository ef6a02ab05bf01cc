// The airplane on its wheels in wind, through the whole frame loop: take-offs
// and landings in crosswinds (the nose turning into the wind, the wheels
// holding up to their grip, the velocity over the ground going on without a
// step where the wheels leave the ground and touch it), a tailwind against
// the wheels, and the heading a flight starts with. The flights run the
// start-up and the passes in a child process, as a real run does.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine3d/DisplayList.h"
#include "flight/FlightState.h"
#include "flight/GroundRoll.h"
#include "flight/Wind.h"
#include "shell/AirplaneUpdate.h"
#include "shell/FrameLoop.h"
#include "shell/SimState.h"
#include "shell/Startup.h"
#include "shell/Windsock.h"
#include "support/FlyingField.h"
#include "support/FreshState.h"

namespace {

constexpr double kPi = 3.14159265358979;

struct Flight {
  WindSetting wind;
  bool landing = false;  // gliding in from 3 m instead of standing on the start line
  int throttle = 0;
  int elevator = 0;
  int rudder = 0;
  double seconds = 15;
  int aileron = 0;
  // The wind's speed is that at the wheels: the set speed is the one the
  // wind gradient slows to it at the airplane's height on the start line.
  bool atWheels = false;
};

struct Outcome {
  double headingChange = 0;    // rad, at lift-off (take-off) or 1.5 s after touchdown (landing)
  double crab = 0;             // landing: the track's angle right of the heading at touchdown, rad
  double liftOff = -1;         // s; -1 when it stayed on the wheels
  double touchDown = -1;       // s
  double stepAtChange = 0;     // the largest change of the velocity over the ground in one step
                               // within 0.3 s of lift-off or touchdown, m/s
  double slideBeforeLift = 0;  // the sideways distance slid on the wheels before the load eased, m
  double largestStep = 0;      // the largest change of the velocity in one step of the whole flight
  double largestBank = 0;      // rad, on the wheels
  bool rightWingDown = false;  // the largest bank was to the right
  double moved = 0;            // m, how far it went from where it stood
  double movedForward = 0;     // m, along the start heading
  bool slid = false;           // the wheels slid at some step
  double finalHeading = 0;     // rad, the heading's change over the flight
  double time = 0;
  double setSpeed = 0;  // m/s at the reference height
};

// One flight: the airplane comes to rest on the start line (or is put on a
// glide at 3 m), the wind is set and it flies with the controls held.
Outcome Fly(const Flight& f) {
  support::StartInTheField();
  RunFramePass(frameLoop);
  FlightVars& s = flightState.state;
  if (f.landing) {
    s.pos_z = 4;
    s.vt = 11.0f;
    s.theta = -0.05f;
    s.alpha = 0.06f;
    airplaneUpdate.onGround = 0;
    // Off the ground for good before the wind comes.
    for (int pass = 0; pass < 5; ++pass) RunFramePass(frameLoop);
  } else {
    for (int pass = 0; pass < 400; ++pass) RunFramePass(frameLoop);
  }
  WindSetting wind = f.wind;
  if (f.atWheels) wind.speed = f.wind.speed / WindProfile(s.pos_z);
  sim.wind.setting = wind;
  const GroundRoll& roll = airplaneUpdate.groundRoll;
  Outcome o;
  o.setSpeed = wind.speed;
  const double heading0 = s.psi, north0 = s.pos_x, east0 = s.pos_y;
  double lastN = 0, lastE = 0, lastPsi = s.psi;
  bool haveLast = false;
  bool wasOnGround = airplaneUpdate.onGround != 0;
  double changeAt = -10, headingAtTouch = 0;
  std::vector<double> steps;
  while (o.time < f.seconds) {
    sim.controls.throttle = static_cast<std::int16_t>(f.throttle);
    sim.controls.elevator = static_cast<std::int16_t>(f.elevator);
    sim.controls.rudder = static_cast<std::int16_t>(f.rudder);
    sim.controls.aileron = static_cast<std::int16_t>(f.aileron);
    const double dt = sim.frameTime / 2000000.0;
    const double n0 = s.pos_x, e0 = s.pos_y;
    RunFramePass(frameLoop);
    o.time += dt;
    if (sim.requests.restart) break;  // a crash ends the flight
    const double vn = (s.pos_x - n0) / dt, ve = (s.pos_y - e0) / dt;
    const bool onGround = airplaneUpdate.onGround != 0;
    if (haveLast) {
      const double step = std::hypot(vn - lastN, ve - lastE);
      o.largestStep = std::max(o.largestStep, step);
      steps.push_back(step);
      if (o.time - changeAt < 0.3) o.stepAtChange = std::max(o.stepAtChange, step);
    }
    if (wasOnGround && !onGround && o.liftOff < 0) {
      o.liftOff = o.time;
      o.headingChange = lastPsi - heading0;
      changeAt = o.time;
      for (std::size_t i = steps.size() > 20 ? steps.size() - 20 : 0; i < steps.size(); ++i)
        o.stepAtChange = std::max(o.stepAtChange, steps[i]);
    }
    if (!wasOnGround && onGround && o.touchDown < 0) {
      o.touchDown = o.time;
      headingAtTouch = lastPsi;
      o.crab = std::atan2(-lastN * std::sin(lastPsi) + lastE * std::cos(lastPsi),
                          lastN * std::cos(lastPsi) + lastE * std::sin(lastPsi));
      changeAt = o.time;
      for (std::size_t i = steps.size() > 20 ? steps.size() - 20 : 0; i < steps.size(); ++i)
        o.stepAtChange = std::max(o.stepAtChange, steps[i]);
    }
    if (f.landing && o.touchDown >= 0 && o.time - o.touchDown < 0.5)
      o.headingChange = std::max(o.headingChange, s.psi - headingAtTouch);
    if (onGround) {
      o.slid = o.slid || roll.sliding;
      if (std::fabs(s.phi) > o.largestBank) {
        o.largestBank = std::fabs(s.phi);
        o.rightWingDown = s.phi > 0;
      }
      if (roll.load > 0.9) o.slideBeforeLift += std::fabs(roll.side) * dt;
    }
    lastN = vn;
    lastE = ve;
    lastPsi = s.psi;
    haveLast = true;
    wasOnGround = onGround;
  }
  o.finalHeading = s.psi - heading0;
  o.moved = std::hypot(s.pos_x - north0, s.pos_y - east0);
  o.movedForward = (s.pos_x - north0) * std::cos(heading0) + (s.pos_y - east0) * std::sin(heading0);
  return o;
}

void Report(const Flight& f, const Outcome& o) {
  std::fprintf(stderr,
               "wind %.1f from %.0f: heading %+.1f deg crab %+.1f liftoff %.2f touchdown %.2f step %.3f (largest "
               "%.3f) slide %.4f m slid %d bank %.1f deg moved %.3f forward %.3f final heading %+.1f deg\n",
               o.setSpeed, f.wind.direction, o.headingChange * 180 / kPi, o.crab * 180 / kPi, o.liftOff, o.touchDown,
               o.stepAtChange, o.largestStep, o.slideBeforeLift, o.slid ? 1 : 0, o.largestBank * 180 / kPi, o.moved,
               o.movedForward, o.finalHeading * 180 / kPi);
}

template <typename Judge>
void FlyAndJudge(const support::FlyingField& field, const std::vector<Flight>& flights, Judge judge) {
  if (chdir(field.dir().c_str()) != 0) std::exit(9);
  std::vector<Outcome> outcomes;
  for (const Flight& f : flights) {
    support::FreshSimulator();
    outcomes.push_back(Fly(f));
    Report(f, outcomes.back());
  }
  std::fprintf(stderr, "verdict %s\n", judge(outcomes) ? "ok" : "wrong");
  std::_Exit(0);
}

using GroundWindDeathTest = support::SimulatorTest;
using StartInWindTest = support::SimulatorTest;

// The first flight and every restart start into the wind set.
TEST_F(StartInWindTest, TheFlightAndItsRestartHeadIntoTheWind) {
  sim.wind.setting = {6, 270, 0};
  SetStartState(frameLoop);
  EXPECT_EQ(flightState.state.psi, kStartHeadingWest);
  Object airplane;
  sim.wind.setting = {6, 90, 0};
  sim.requests.restart = 1;
  UpdateAirplane(airplane);
  EXPECT_EQ(flightState.state.psi, kStartHeading);
  sim.wind.setting = {3, 300, 2};
  sim.requests.restart = 1;
  UpdateAirplane(airplane);
  EXPECT_EQ(flightState.state.psi, kStartHeadingWest);
  sim.wind.setting = {};
  SetStartState(frameLoop);
  EXPECT_EQ(flightState.state.psi, kStartHeading);
}

// Heading east at full throttle with the elevator pulled, in calm air and
// in 3 and 6 m/s from the north (from the left). Without rudder the nose
// turns left, into the wind, the more the stronger it blows; the wheels
// hold the airplane sideways while they carry its weight; the velocity
// over the ground changes by no more at lift-off than in any other step of
// a take-off roll.
TEST_F(GroundWindDeathTest, CrosswindTakeOffsTurnIntoTheWindAndLeaveTheGroundWithoutAStep) {
  support::FlyingField field;
  std::vector<Flight> flights;
  for (double speed : {0.0, 3.0, 6.0}) flights.push_back({{speed, 0, 0}, false, 100, -30, 0, 3});
  EXPECT_EXIT(FlyAndJudge(field, flights,
                          [](const std::vector<Outcome>& o) {
                            bool ok = true;
                            for (const Outcome& x : o) ok = ok && x.liftOff > 0 && x.stepAtChange < 0.5;
                            ok = ok && o[0].headingChange == 0 && o[1].headingChange < -0.02 &&
                                 o[2].headingChange < o[1].headingChange;
                            for (const Outcome& x : o) ok = ok && x.slideBeforeLift < 0.001;
                            return ok;
                          }),
              ::testing::ExitedWithCode(0), "verdict ok");
}

// Gliding in at idle from 3 m heading east, in calm air and in 3 and 6 m/s
// from the north: in wind it drifts south, crabbed, and touches down with
// its track right of its heading. The wheels turn it onto its track
// (right) and take the sideways motion out without a step.
TEST_F(GroundWindDeathTest, CrabbedTouchdownsTurnOntoTheTrackWithoutAStep) {
  support::FlyingField field;
  std::vector<Flight> flights;
  for (double speed : {0.0, 3.0, 6.0}) flights.push_back({{speed, 0, 0}, true, 0, 0, 0, 6});
  EXPECT_EXIT(FlyAndJudge(field, flights,
                          [](const std::vector<Outcome>& o) {
                            bool ok = true;
                            for (const Outcome& x : o) ok = ok && x.touchDown > 0 && x.stepAtChange < 0.5;
                            ok = ok && std::fabs(o[0].crab) < 0.02 && std::fabs(o[0].headingChange) < 0.01;
                            for (int i = 1; i < 3; ++i)
                              ok = ok && o[i].crab > 0.1 && o[i].headingChange > 0.5 * o[i].crab;
                            return ok && o[2].crab > o[1].crab;
                          }),
              ::testing::ExitedWithCode(0), "verdict ok");
}

// Standing at idle across the wind (from the north) for 10 s: the wheels
// hold it in 3 and 6 m/s at the wheels while the nose turns into the wind;
// 12 m/s at the wheels (more than the strongest wind the pilot can set
// gives down there) pushes it past their grip and it slides. The strongest
// wind the pilot can set, 25 m/s, it holds. Rolling slowly, the nose turns
// into the wind unless the pilot holds it with right rudder.
TEST_F(GroundWindDeathTest, StandingAcrossTheWindTheWheelsHoldUpToTheirGrip) {
  support::FlyingField field;
  const std::vector<Flight> flights = {
      {{3, 0, 0}, false, 0, 0, 0, 10, 0, true},   {{6, 0, 0}, false, 0, 0, 0, 10, 0, true},
      {{12, 0, 0}, false, 0, 0, 0, 10, 0, true},  {{6, 0, 0}, false, 30, 0, 0, 4, 0, true},
      {{6, 0, 0}, false, 30, 0, -30, 4, 0, true}, {{kMaxWindSpeed, 0, 0}, false, 0, 0, 0, 10},
  };
  EXPECT_EXIT(FlyAndJudge(field, flights,
                          [](const std::vector<Outcome>& o) {
                            return o[0].moved < 0.01 && o[1].moved < 0.01 && !o[0].slid && !o[1].slid && o[2].slid &&
                                   o[2].moved > 0.5 && o[0].finalHeading < -0.3 &&
                                   o[1].finalHeading < o[0].finalHeading && o[3].finalHeading < -0.3 &&
                                   std::fabs(o[4].finalHeading) < 0.2 && !o[5].slid && o[5].moved < 0.01;
                          }),
              ::testing::ExitedWithCode(0), "verdict ok");
}

// Rolling at full throttle across 6 m/s at the wheels from the north (from
// the left; some 18 m/s set), the left wing, upwind, lifts: the bank is to
// the right. Left aileron, into the wind, holds it lower; in calm air the
// wings stay level.
TEST_F(GroundWindDeathTest, AStrongCrosswindLiftsTheUpwindWingAndTheAileronHoldsItDown) {
  support::FlyingField field;
  const std::vector<Flight> flights = {{{0, 0, 0}, false, 100, 0, 0, 1.2},
                                       {{6, 0, 0}, false, 100, 0, 0, 1.2, 0, true},
                                       {{6, 0, 0}, false, 100, 0, 0, 1.2, -40, true}};
  EXPECT_EXIT(FlyAndJudge(field, flights,
                          [](const std::vector<Outcome>& o) {
                            return o[0].largestBank == 0 && o[1].largestBank > 0.05 && o[1].rightWingDown &&
                                   o[2].largestBank < 0.7 * o[1].largestBank;
                          }),
              ::testing::ExitedWithCode(0), "verdict ok");
}

// From behind, 5 m/s at the wheels leaves a parked airplane where it
// stands; 8 m/s at the wheels (both within the winds the pilot can set) is
// more than the wheels' rolling resistance holds and pushes it forward,
// slower than the wind.
TEST_F(GroundWindDeathTest, ATailwindPushesAParkedAirplaneAsFarAsTheWheelsLetIt) {
  support::FlyingField field;
  const std::vector<Flight> flights = {{{5, 270, 0}, false, 0, 0, 0, 10, 0, true},
                                       {{8, 270, 0}, false, 0, 0, 0, 10, 0, true}};
  EXPECT_EXIT(FlyAndJudge(field, flights,
                          [](const std::vector<Outcome>& o) {
                            return o[0].setSpeed <= kMaxWindSpeed && o[1].setSpeed <= kMaxWindSpeed &&
                                   o[0].moved < 0.01 && o[1].movedForward > 0.5 && o[1].movedForward < 8 * 10;
                          }),
              ::testing::ExitedWithCode(0), "verdict ok");
}

// The windsock over 10 s in each wind: how far its bearing swings, how far
// it stands out, and whether the scene has it.
struct SockSeen {
  double swing = 0, bearing = 0, extension = 0;
  int objects = 0;
};

SockSeen WatchSock(const WindSetting& wind) {
  support::StartInTheField();
  sim.wind.setting = wind;
  double least = 1e9, most = -1e9, time = 0;
  while (time < 10) {
    time += sim.frameTime / 2000000.0;
    RunFramePass(frameLoop);
    // Degrees from south-east, so that no wind below crosses the wrap.
    double b = WindsockBearing() * 180 / kPi - 135;
    if (b < -180) b += 360;
    if (b > 180) b -= 360;
    least = std::min(least, b), most = std::max(most, b);
  }
  return {most - least, WindsockBearing() * 180 / kPi, WindsockExtension(), displayList.objectCount};
}

// Calm air has no windsock (the airplane and its shadow only). In wind it
// points where the wind blows, holds still in a steady wind and swings in
// gusts, more at the higher level; it stands out straight in 8 m/s and
// hangs in 2.
TEST_F(GroundWindDeathTest, TheWindsockPointsDownwindStandsOutInStrongWindAndSwingsInGusts) {
  support::FlyingField field;
  auto run = [&] {
    if (chdir(field.dir().c_str()) != 0) std::exit(9);
    const WindSetting winds[] = {{0, 0, 0}, {8, 270, 0}, {8, 315, 0}, {2, 270, 0}, {6, 270, 1}, {6, 270, 3}};
    std::vector<SockSeen> seen;
    for (const WindSetting& w : winds) {
      support::FreshSimulator();
      seen.push_back(WatchSock(w));
      std::fprintf(stderr, "wind %.0f from %.0f gusts %d: bearing %.1f swing %.2f extension %.2f objects %d\n", w.speed,
                   w.direction, w.gusts, seen.back().bearing, seen.back().swing, seen.back().extension,
                   seen.back().objects);
    }
    const bool ok = seen[0].objects == 2 && seen[1].objects == 3 && std::fabs(seen[1].bearing - 90) < 0.01 &&
                    std::fabs(seen[2].bearing - 135) < 0.01 && seen[1].swing < 0.01 && seen[1].extension == 1 &&
                    seen[3].extension < 0.3 && seen[4].swing > 2 && seen[5].swing > seen[4].swing;
    std::fprintf(stderr, "verdict %s\n", ok ? "ok" : "wrong");
    std::_Exit(0);
  };
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "verdict ok");
}

}  // namespace
