// The simulator's shared state starts, and is reset, to the values of a
// program start.
#include "shell/SimState.h"

#include <gtest/gtest.h>

#include <cstring>

#include "flight/FlightState.h"
#include "shell/AirplaneUpdate.h"
#include "shell/FrameLoop.h"
#include "support/FreshState.h"

namespace {

using SimState = support::SimulatorTest;

void ExpectStartValues() {
  EXPECT_EQ(frameTime, 50000);
  for (std::int16_t v : {restartRequest, levelRequest, instructorMode, ControlAileron, ControlElevator, ControlRudder,
                         ControlThrottle, quit, showSticks, hudFrames})
    EXPECT_EQ(v, 0);
  EXPECT_STREQ(hudText, "");
  EXPECT_EQ(EyePosition, Vector(0, 300 * 65536, 0));
  EXPECT_EQ(ViewMatrix, Matrix());
  EXPECT_EQ(CameraTranslation, Matrix());
  EXPECT_EQ(CameraRotation, Matrix());
  EXPECT_EQ(ZoomFactor, -2.0);
  EXPECT_EQ(airplaneWorld.x, 0.0);
  EXPECT_EQ(airplaneWorld.y, 0.0);
  EXPECT_EQ(airplaneWorld.z, 0.0);
  EXPECT_EQ(airspeed, 0.0);
  EXPECT_EQ(sizeof SkyPicture, 64000u);
  EXPECT_EQ(sizeof Backdrop, 24000u);
  EXPECT_EQ(joystickAxes, 0);
  EXPECT_EQ(onGround, 1);
  EXPECT_EQ(bumpCount, 0);
  EXPECT_EQ(shadowMatrix[0].x, 0);
  EXPECT_EQ(frameLoop.frameCountdown, kFrameCountdown);
  EXPECT_EQ(frameLoop.frames, 0);
  EXPECT_EQ(flightState.state.vt, 0.0f);
}

TEST_F(SimState, StartValues) { ExpectStartValues(); }

TEST_F(SimState, ResetGivesTheStartValuesBack) {
  frameTime = 1;
  restartRequest = quit = showSticks = hudFrames = 3;
  ControlThrottle = 80;
  std::strcpy(hudText, "Zoom -3.0");
  EyePosition = Vector(0, 1, 0);
  ZoomFactor = -4.0;
  RotateY(ViewMatrix, 300);
  RotateY(CameraRotation, 300);
  airplaneWorld = {1, 2, 3};
  airspeed = 9;
  joystickAxes = 3;
  onGround = 0;
  bumpCount = 4;
  shadowMatrix = Matrix{};
  frameLoop.frames = 99;
  frameLoop.frameCountdown = 0;
  flightState.state.vt = 12;
  ResetSimState();
  ResetViewState();
  ExpectStartValues();
}

}  // namespace
