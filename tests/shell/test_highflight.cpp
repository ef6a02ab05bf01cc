// The whole frame loop high and far from the field: past the 131 m a Fixed
// reaches, the airplane goes on climbing, never counts as touching the
// ground in the air, and stays drawn. Runs the start-up and the passes in a
// child process, as a real run does.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine3d/DisplayList.h"
#include "flight/FlightState.h"
#include "shell/AirplaneUpdate.h"
#include "shell/FrameLoop.h"
#include "shell/SimState.h"
#include "shell/Startup.h"
#include "support/FlyingField.h"
#include "support/FreshState.h"

namespace {

// Starts in the field, puts the airplane into a climb at `metres` and
// flies `seconds` of passes at full throttle; reports on standard error the
// lowest and highest altitude, whether it ever touched and whether the
// airplane was ever left undrawn.
void ClimbFrom(const support::FlyingField& field, float metres, int seconds) {
  if (chdir(field.dir().c_str()) != 0) std::exit(9);
  support::StartInTheField();
  RunFramePass(frameLoop);
  FlightVars& s = flightState.state;
  s.pos_z = metres;
  s.vt = 18.0f;
  s.theta = 0.25f;
  s.alpha = 0.05f;
  airplaneUpdate.onGround = 0;
  float lowest = metres, highest = metres;
  int touched = 0, hidden = 0;
  for (int pass = 0; pass < seconds * 70; ++pass) {
    sim.controls.throttle = 100;
    sim.controls.elevator = 0;
    RunFramePass(frameLoop);
    // The first passes find the airplane where it was and the camera not
    // yet turned towards it.
    if (pass < 3) continue;
    lowest = std::min(lowest, s.pos_z);
    highest = std::max(highest, s.pos_z);
    touched += airplaneUpdate.onGround != 0 || sim.requests.restart != 0;
    for (Object* obj = displayList.first(); obj != &displayList.tail; obj = obj->next)
      if (obj->updateProc == UpdateAirplane) hidden += obj->hidden != 0;
  }
  std::fprintf(stderr, "lowest %.0f highest %.0f touched %d hidden %d\n", lowest, highest, touched, hidden);
  std::_Exit(0);
}

using HighFlightDeathTest = support::SimulatorTest;

TEST_F(HighFlightDeathTest, AClimbPast131MetresGoesOnClimbing) {
  support::FlyingField field;
  // From 120 m, twenty seconds at full throttle: on past 131 m, to above
  // 140 m.
  EXPECT_EXIT(ClimbFrom(field, 120.0f, 20), ::testing::ExitedWithCode(0),
              "lowest 1[12][0-9] highest (1[4-9][0-9]|[2-9][0-9][0-9]) touched 0 hidden 0");
}

}  // namespace
