// The device steps of the pilot input: the receiver, the joystick and the
// mouse, each in its control mode, in their order around the keyboard
// step; and the flight-state printout on the joystick's second button.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "input/Joystick.h"
#include "input/Mouse.h"
#include "input/RcRadio.h"
#include "platform/dos/Bios.h"
#include "platform/dos/Ports.h"
#include "platform/machine/Machine.h"
#include "shell/Controls.h"
#include "shell/SimState.h"
#include "support/FreshState.h"
#include "support/ScratchDir.h"
#include "video/Screen.h"

namespace {

struct Values {
  int aileron, elevator, rudder, throttle;
  bool operator==(const Values&) const = default;
};
Values Now() { return {sim.controls.aileron, sim.controls.elevator, sim.controls.rudder, sim.controls.throttle}; }
std::ostream& operator<<(std::ostream& os, const Values& v) {
  return os << "{" << v.aileron << ", " << v.elevator << ", " << v.rudder << ", " << v.throttle << "}";
}

// The program's state as at its start, with the mouse looked for against
// the new machine's driver as the program does first.
struct ControlDevicesTest : support::SimulatorTest {
  void SetUp() override {
    support::SimulatorTest::SetUp();
    mouse.Detect();
    sim.choices.controlMode = kControlKeyboard;
  }
  static pc::Machine& M() { return pc::Machine::get(); }
  static void Press(int scan, int character) { M().console.keyboard.push(pc::MakeKey(scan, character)); }

  // The receiver installed with channel n carrying function n, PIT channel
  // 0 counting one per clock; then one frame whose channels decode as the
  // given values.
  void Radio(const std::vector<int>& values) {
    if (!radio) {
      const std::int16_t function[8] = {0, 1, 2, 3, 4, 5, 6, 7}, reversed[8] = {};
      rcRadio.Install(function, reversed);
      radio = true;
      pc::outp(0x43, 0x34);
      pc::outp(0x40, 0);
      pc::outp(0x40, 0);
    }
    pc::Time at = M().now() + 100;
    M().lpt.pulse(at);
    at += 14000;  // a sync gap
    M().lpt.pulse(at);
    for (int v : values) {
      at += static_cast<pc::Time>(v + kRadioOffset);
      M().lpt.pulse(at);
    }
    while (M().now() <= at + 100) M().spend(200);
  }

  // Stick 1 and stick 2 on the game port, calibrated from end to end.
  static void CalibratedSticks() {
    for (int a = 0; a < 4; ++a) M().gamePort.setAxisPresent(a, true);
    sim.choices.joystickAxes = joystick.Detect();
    static int calls;
    calls = 0;
    auto path = [](std::int16_t, std::int16_t) {
      const double ends[] = {-1.0, 1.0, 0.0};
      for (int a = 0; a < 4; ++a) M().gamePort.setAxis(a, calls < 3 ? ends[calls] : 0.0);
      if (calls == 3) M().gamePort.setButton(0, true);
      ++calls;
    };
    for (int stick : {1, 2}) {
      calls = 0;
      joystick.Calibrate(stick, path);
      M().gamePort.setButton(0, false);
    }
  }
  bool radio = false;
};

TEST_F(ControlDevicesTest, TheRadioGivesAllFourControls) {
  sim.choices.controlMode = kControlRadio;
  const struct {
    std::vector<int> channels;  // aileron, elevator, throttle, rudder
    Values controls;
  } cases[] = {
      {{0, 0, 0, 0}, {0, 0, 0, 50}},
      {{160, 320, -800, 800}, {10, -20, -50, 100}},
      {{-800, -800, 800, -800}, {-50, 50, 50, 0}},
      {{17, -17, 15, -15}, {1, 1, 0, 50}},               // divisions truncate towards zero
      {{1200, 1200, -1200, 1200}, {75, -75, -75, 100}},  // the throttle limit: 125 held at 100
  };
  for (const auto& c : cases) {
    Radio(c.channels);
    ReadControls();
    EXPECT_EQ(Now(), c.controls) << c.channels[0] << " " << c.channels[2];
  }
}

TEST_F(ControlDevicesTest, AKeyLastsOnlyUntilTheRadioIsReadAgain) {
  sim.choices.controlMode = kControlRadio;
  Radio({0, 0, 400, 0});  // throttle 25
  Press(61, 0);           // F3
  ReadControls();
  EXPECT_EQ(sim.controls.throttle, 30);
  ReadControls();
  EXPECT_EQ(sim.controls.throttle, 25);
}

TEST_F(ControlDevicesTest, KeyboardOnlyReadsNoDevice) {
  Radio({800, 800, 800, 800});
  M().mouse.move(400, 400);
  ReadControls();
  EXPECT_EQ(Now(), (Values{0, 0, 0, 0}));
}

TEST_F(ControlDevicesTest, TheJoystickFollowsItsOptionsAndTheAxesFound) {
  CalibratedSticks();
  ASSERT_EQ(sim.choices.joystickAxes, 0x0F);
  // Stick 1 right and pulled (Y at its low end), stick 2 left and down.
  M().gamePort.setAxis(0, 1.0);
  M().gamePort.setAxis(1, -1.0);
  M().gamePort.setAxis(2, -1.0);
  M().gamePort.setAxis(3, 1.0);
  const struct {
    std::uint16_t options, axes;
    Values controls;  // from {7, 7, 7, 7}
  } cases[] = {
      {0x01, 0x0F, {50, 50, 7, 7}},  {0x04, 0x0F, {7, 7, 50, 7}}, {0x02, 0x0F, {7, 7, 7, 0}},
      {0x07, 0x0F, {50, 50, 50, 0}}, {0x07, 0x01, {50, 7, 7, 7}}, {0x07, 0x0A, {7, 50, 7, 0}},
      {0x00, 0x0F, {7, 7, 7, 7}},    {0x02, 0x04, {7, 7, 7, 7}},
  };
  sim.choices.controlMode = kControlJoystick;
  for (const auto& c : cases) {
    sim.choices.joystickOptions = c.options;
    sim.choices.joystickAxes = c.axes;
    sim.controls.aileron = sim.controls.elevator = sim.controls.rudder = sim.controls.throttle = 7;
    ReadControls();
    const Values v = Now();
    // The ends read 49 or 50, depending on where the last loop count fell.
    auto near = [](int got, int want) { return want == 7 || want == 0 ? got == want : std::abs(got) >= 49; };
    EXPECT_TRUE(near(v.aileron, c.controls.aileron) && near(v.elevator, c.controls.elevator) &&
                near(v.rudder, c.controls.rudder) && near(v.throttle, c.controls.throttle))
        << "options " << c.options << " axes " << c.axes << ": " << v;
  }
  // Stick 2 centred: the throttle at half.
  M().gamePort.setAxis(3, 0.0);
  sim.choices.joystickOptions = 0x02;
  sim.choices.joystickAxes = 0x0F;
  ReadControls();
  EXPECT_EQ(sim.controls.throttle, 50);
}

TEST_F(ControlDevicesTest, ButtonOneRestartsOnlyWithStickOneInUse) {
  CalibratedSticks();
  sim.choices.controlMode = kControlJoystick;
  M().gamePort.setButton(0, true);
  sim.choices.joystickOptions = 0x06;
  ReadControls();
  EXPECT_EQ(sim.requests.restart, 0);
  sim.choices.joystickOptions = 0x01;
  ReadControls();
  EXPECT_EQ(sim.requests.restart, 1);
}

TEST_F(ControlDevicesTest, ButtonTwoShowsTheFlightStateWhileItIsHeld) {
  ASSERT_EQ(screen.AllocBuffer(), 1);
  screen.SelectTarget(1);
  screen.SetGraphMode();
  sim.choices.controlMode = kControlJoystick;
  M().gamePort.setButton(1, true);
  static int modeWhileHeld;
  modeWhileHeld = -1;
  const pc::Time start = M().now();
  M().clock.schedule(start + pc::ClocksFromMilliseconds(300), [] {
    modeWhileHeld = pc::BiosGetVideoMode();
    pc::Machine::get().gamePort.setButton(1, false);
  });
  testing::internal::CaptureStdout();
  ReadControls();
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(modeWhileHeld, 3);
  EXPECT_GE(M().now() - start, pc::ClocksFromMilliseconds(300));
  EXPECT_NE(printed.find("pos_x"), std::string::npos) << printed;
  EXPECT_EQ(pc::BiosGetVideoMode(), 0x13);
}

// Joystick mode with no stick at the start: each pass looks at the port
// (fires the one-shots once) and flies on the keys; a stick plugged in is
// found at the next pass, calibrated as at the start (here from the saved
// calibration) and flown with from then on.
TEST_F(ControlDevicesTest, AStickPluggedInDuringTheFlightIsFoundAndFlown) {
  support::ScratchDir dir;
  CalibratedSticks();
  ASSERT_EQ(joystick.SaveCalibration(kCalibrationFile), 1);
  joystick = Joystick{};
  ASSERT_EQ(screen.AllocBuffer(), 1);
  screen.SelectTarget(1);
  screen.SetGraphMode();
  for (int a = 0; a < 4; ++a) M().gamePort.setAxisPresent(a, false);
  M().gamePort.setAxis(0, 1.0);
  sim.choices.controlMode = kControlJoystick;
  sim.choices.joystickOptions = 0x01;
  sim.choices.joystickAxes = joystick.Detect();
  ASSERT_EQ(sim.choices.joystickAxes, 0);
  for (int pass = 0; pass < 3; ++pass) {
    const std::uint64_t fires = M().gamePort.fires();
    sim.controls.aileron = 7;
    ReadControls();
    EXPECT_EQ(M().gamePort.fires(), fires + 1) << "one look a pass";
    EXPECT_EQ(sim.controls.aileron, 7) << "the keys fly";
  }
  EXPECT_EQ(sim.choices.joystickAxes, 0);
  for (int a = 0; a < 4; ++a) M().gamePort.setAxisPresent(a, true);
  M().spend(pc::ClocksFromMilliseconds(2));  // the last look's one-shots run out
  ReadControls();
  EXPECT_EQ(sim.choices.joystickAxes, 0x0F);
  EXPECT_GE(sim.controls.aileron, 49) << "stick 1 right, from the saved calibration";
  M().gamePort.setAxis(0, 0.0);
  ReadControls();
  EXPECT_EQ(sim.controls.aileron, 0);
}

TEST_F(ControlDevicesTest, TheMouseGivesElevatorAndAileronFromItsSpeed) {
  sim.choices.controlMode = kControlMouse;
  ASSERT_EQ(mouse.Present, 1);
  const struct {
    int dx, dy;
    int aileron, elevator;
  } cases[] = {{3, 0, 0, 0},  {4, 0, 1, 0},  {-4, 0, -1, 0},   {400, 0, 50, 0},  {-400, 0, -50, 0}, {0, -1, 0, 0},
               {0, -2, 0, 1}, {0, 2, 0, -1}, {0, -400, 0, 50}, {0, 101, 0, -50}, {12, -4, 3, 2},    {0, 0, 0, 0}};
  for (const auto& c : cases) {
    sim.controls.rudder = 5;
    sim.controls.throttle = 60;
    M().mouse.move(c.dx, c.dy);
    ReadControls();
    EXPECT_EQ(Now(), (Values{c.aileron, c.elevator, 5, 60})) << c.dx << "," << c.dy;
  }
}

TEST_F(ControlDevicesTest, TheMouseOverridesAKeyOfTheSamePass) {
  sim.choices.controlMode = kControlMouse;
  Press(72, 0);  // Up: elevator +10
  M().mouse.move(0, 8);
  ReadControls();
  EXPECT_EQ(sim.controls.elevator, -4);
  // Without a driver the keys fly alone.
  M().mouse.setInstalled(false);
  mouse.Reset();
  Press(72, 0);
  M().mouse.move(0, 8);
  ReadControls();
  EXPECT_EQ(sim.controls.elevator, 6);
}

}  // namespace
