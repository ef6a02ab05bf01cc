#include "shell/SimState.h"

#include <gtest/gtest.h>

namespace {

TEST(SimState, StartValues) {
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
}

}  // namespace
