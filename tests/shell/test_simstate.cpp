// The simulator's shared state starts, and is reset, to the values of a
// program start.
#include "shell/SimState.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine3d/DisplayList.h"
#include "engine3d/Object.h"
#include "flight/FlightParams.h"
#include "flight/FlightState.h"
#include "input/CalibrationScreen.h"
#include "input/Joystick.h"
#include "input/Mouse.h"
#include "input/RcRadio.h"
#include "platform/machine/Machine.h"
#include "shell/AirplaneUpdate.h"
#include "shell/FrameLoop.h"
#include "shell/ProgramReset.h"
#include "shell/Windsock.h"
#include "sound/FmDriver.h"
#include "sound/Sound.h"
#include "support/FreshState.h"
#include "video/Palette.h"
#include "video/Screen.h"

namespace {

using SimStateTest = support::SimulatorTest;

// Both tests below check against this one list, so a start value is stated once. A field added to
// the shared state needs a line here and a differing value in the reset test, or a forgotten reset
// of it goes unnoticed.
void ExpectStartValues() {
  EXPECT_EQ(sim.frameTime, 50000);
  // The braced list compiles only while its fields share one type. A failure prints the value but
  // not which field held it.
  for (std::int16_t v :
       {sim.requests.restart, sim.requests.level, sim.requests.instructor, sim.controls.aileron, sim.controls.elevator,
        sim.controls.rudder, sim.controls.throttle, sim.requests.quit, sim.hud.showSticks, sim.hud.frames})
    EXPECT_EQ(v, 0);
  EXPECT_STREQ(sim.hud.text, "");
  EXPECT_EQ(sim.camera.eye, Vector(0, 300 * 65536, 0));
  EXPECT_EQ(viewState.matrix, Matrix());
  EXPECT_EQ(sim.camera.translation, Matrix());
  EXPECT_EQ(sim.camera.rotation, Matrix());
  EXPECT_EQ(viewState.zoom, -2.0);
  EXPECT_EQ(sim.camera.autoZoom, 0);
  EXPECT_EQ(sim.camera.pilotZoom, -2.0);
  EXPECT_EQ(sim.hud.shownMicros, kHudHoldMicros);  // no message held
  EXPECT_FALSE(frameLoop.mendingAim);
  EXPECT_EQ(sim.plane.world.x, 0.0);
  EXPECT_EQ(sim.plane.world.y, 0.0);
  EXPECT_EQ(sim.plane.world.z, 0.0);
  EXPECT_EQ(sim.plane.airspeed, 0.0);
  // With sizeof these must be real arrays, as a pointer would give only its own size. The sizes
  // belong to the type, so no reset can change them.
  EXPECT_EQ(sizeof sim.pictures.sky, 64000u);
  EXPECT_EQ(sizeof sim.pictures.backdrop, 24000u);
  EXPECT_EQ(sim.choices.joystickAxes, 0);
  // Starts at 1, so a reset that merely zeroed the memory would fail here, as it would at the zoom
  // of -2.0 and the text mode of 3.
  EXPECT_EQ(airplaneUpdate.onGround, 1);
  EXPECT_EQ(airplaneUpdate.bumpCount, 0);
  EXPECT_EQ(airplaneUpdate.shadowMatrix[0].x, 0);
  EXPECT_EQ(frameLoop.frameCountdown, kFrameCountdown);
  EXPECT_EQ(frameLoop.frames, 0);
  EXPECT_EQ(flightState.state.vt, 0.0f);
  // The last byte is sampled because a clear that stops short of the picture's end would leave it
  // set.
  EXPECT_EQ(sim.pictures.sky[kSkyPictureSize - 1], 0);
  EXPECT_EQ(sim.pictures.backdrop[0], 0);
  // The devices as new: nothing calibrated, found or heard.
  EXPECT_EQ(joystick.Min[kAxis1X], 32000);
  EXPECT_EQ(joystick.Present, 0);
  EXPECT_EQ(mouse.Present, 0);
  EXPECT_FALSE(mouse.Looked);
  EXPECT_EQ(rcRadio.Pulses.ChannelWidth[2], 0);
  EXPECT_EQ(rcRadio.Value(kFunctionAileron), 0);
  EXPECT_EQ(calibrationCursor.x, 160);
  EXPECT_EQ(calibrationCursor.y, 140);
  // The other rooms: no flight model read, the default setup, sound off, no
  // windsock, the screen in text mode without a graph buffer, a black
  // palette and an empty scene.
  EXPECT_EQ(flightParams.Weight, FlightParams{}.Weight);
  // Compared with DefaultSetup() and not with literals, so a changed default needs no edit here.
  EXPECT_EQ(setupConfig.CalibrateJoystick, DefaultSetup().CalibrateJoystick);
  EXPECT_EQ(setupConfig.ChannelFunction[0], DefaultSetup().ChannelFunction[0]);
  EXPECT_EQ(soundState.enabled, 0);
  EXPECT_EQ(fmDriver.shadowBD, 0);
  EXPECT_EQ(windsock.object, nullptr);
  EXPECT_FALSE(windsock.felt);
  EXPECT_EQ(screen.graphBuffer, nullptr);
  EXPECT_EQ(screen.textMode, 3);
  EXPECT_EQ(palette.colours[7], 0);
  EXPECT_EQ(ModelLowestY, kNoModelLowestY);
  EXPECT_EQ(displayList.objectCount, 0);
}

// Calls no reset itself: the values are checked as the fixture hands them over.
TEST_F(SimStateTest, StartValues) { ExpectStartValues(); }

// Each value written here has to differ from the start value, since otherwise its check would pass
// even if the reset skipped the field.
TEST_F(SimStateTest, ResetGivesTheStartValuesBack) {
  sim.frameTime = 1;
  sim.requests.restart = sim.requests.quit = sim.hud.showSticks = sim.hud.frames = 3;
  sim.controls.throttle = 80;
  std::strcpy(sim.hud.text, "Zoom -3.0");
  sim.camera.eye = Vector(0, 1, 0);
  viewState.zoom = -4.0;
  sim.camera.autoZoom = 1;
  sim.camera.pilotZoom = -3.5;
  sim.hud.shownMicros = 0;
  frameLoop.mendingAim = true;
  // Turning the matrix makes it differ from the Matrix() it is later compared with.
  RotateY(viewState.matrix, 300);
  RotateY(sim.camera.rotation, 300);
  sim.plane.world = {1, 2, 3};
  sim.plane.airspeed = 9;
  sim.choices.joystickAxes = 3;
  airplaneUpdate.onGround = 0;
  airplaneUpdate.bumpCount = 4;
  airplaneUpdate.shadowMatrix = Matrix{};
  frameLoop.frames = 99;
  frameLoop.frameCountdown = 0;
  flightState.state.vt = 12;
  sim.pictures.sky[kSkyPictureSize - 1] = 7;
  sim.pictures.backdrop[0] = 7;
  joystick.Min[kAxis1X] = 5;
  joystick.Present = 3;
  // The assertion after it makes sure the detection really set Present, without which the later
  // check for 0 would prove nothing.
  mouse.Detect();
  ASSERT_EQ(mouse.Present, 1);
  rcRadio.Pulses.ChannelWidth[2] = 9;
  calibrationCursor = {128, 172};
  flightParams.Weight = 7;
  // Negating the default gives a differing value whichever way the default is set.
  setupConfig.CalibrateJoystick = !DefaultSetup().CalibrateJoystick;
  setupConfig.ChannelFunction[0] = 5;
  soundState.enabled = 1;
  fmDriver.shadowBD = 0x20;
  windsock.felt = true;
  // Gives the reset a buffer to drop: graphBuffer must be null again afterwards.
  ASSERT_EQ(screen.AllocBuffer(), 1);
  screen.textMode = 0x13;
  palette.colours[7] = 63;
  ModelLowestY = -120;
  // Read after the mouse detection and the buffer allocation, so that only the reset and the
  // checks lie between the two readings of the clock.
  const pc::Time before = pc::Machine::get().now();
  ResetProgramState();
  ExpectStartValues();
  EXPECT_EQ(pc::Machine::get().now(), before);  // the reset touches no machine
}

}  // namespace
