// A joystick that no script fakes: SDL's virtual joystick, attached while
// the program runs, is picked up by the window frontend; its axes reach the
// game port, the joystick's readings and a calibration, its button ends
// the calibration. On SDL's dummy video driver, no X server needed.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "input/CalibrationScreen.h"
#include "input/Devices.h"
#include "input/Joystick.h"
#include "platform/dos/Conio.h"
#include "platform/frontends/sdl/SdlFrontend.h"
#include "platform/machine/Machine.h"
#include "support/FreshState.h"
#include "support/ScratchDir.h"
#include "video/Screen.h"

namespace {

using pc::Machine;

class VirtualJoystickTest : public support::MachineTest {
 public:
  void SetUp() override {
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The dummy driver's window never has the focus; SDL drops joystick
    // input of programs in the background unless told otherwise.
    ::setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
    support::MachineTest::SetUp();
    pc::sdl::SdlOptions options;
    options.ppm = pc::sdl::PpmSource::Off;
    frontend_ = std::make_unique<pc::sdl::SdlFrontend>(Machine::get(), options, nullptr);
    std::string error;
    ASSERT_TRUE(frontend_->open(&error)) << error;
    Machine::get().setFrontend(frontend_.get());
    frontend_->start();
  }
  void TearDown() override {
    if (stick_) SDL_JoystickClose(stick_);
    if (device_ >= 0) SDL_JoystickDetachVirtual(device_);
    Machine::get().setFrontend(nullptr);
    frontend_.reset();
    support::MachineTest::TearDown();
  }
  // A plain joystick (not a gamepad) with four axes and four buttons.
  void Attach() {
    device_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_FLIGHT_STICK, 4, 4, 0);
    ASSERT_GE(device_, 0) << SDL_GetError();
    stick_ = SDL_JoystickOpen(device_);
    ASSERT_NE(stick_, nullptr) << SDL_GetError();
  }
  // Lets the program run a little, so the frontend takes the host's events.
  static void Run(unsigned ms) { pc::delay(ms); }
  void Move(Sint16 v) {
    SDL_JoystickSetVirtualAxis(stick_, 0, v);
    SDL_JoystickSetVirtualAxis(stick_, 1, v);
  }
  void SetAxes(Sint16 x, Sint16 y) {
    SDL_JoystickSetVirtualAxis(stick_, 0, x);
    SDL_JoystickSetVirtualAxis(stick_, 1, y);
    Run(30);
  }

  std::unique_ptr<pc::sdl::SdlFrontend> frontend_;
  int device_ = -1;
  SDL_Joystick* stick_ = nullptr;
};

TEST_F(VirtualJoystickTest, APluggedInStickReachesTheGamePortAndCalibrates) {
  Run(30);
  Joystick j;
  EXPECT_EQ(j.Detect(), 0);  // nothing plugged in yet

  Attach();
  Run(50);
  ASSERT_EQ(j.Detect(), kAxis1X | kAxis1Y | kAxis2X | kAxis2Y);

  // The stick's ends are the shortest and the longest one-shot.
  SetAxes(-32768, 32767);
  j.Read(kAxis1X);
  j.Read(kAxis1Y);
  const int left = j.Reading[kAxis1X], down = j.Reading[kAxis1Y];
  SetAxes(32767, -32768);
  j.Read(kAxis1X);
  j.Read(kAxis1Y);
  EXPECT_GT(j.Reading[kAxis1X], left + 500);
  EXPECT_LT(j.Reading[kAxis1Y], down - 500);

  // A calibration over the stick's whole travel, ended by its button.
  static VirtualJoystickTest* test;
  static int calls;
  test = this;
  calls = 0;
  j.Calibrate(1, [](std::int16_t, std::int16_t) {
    const Sint16 path[] = {-32768, 32767, 0};
    if (calls < 3) test->SetAxes(path[calls], path[calls]);
    if (calls == 3) {
      SDL_JoystickSetVirtualButton(test->stick_, 0, SDL_PRESSED);
      Run(30);
    }
    // Should the press never arrive, end the calibration on the port
    // itself rather than hang (the checks below then fail).
    if (calls == 200) Machine::get().gamePort.setButton(0, true);
    ++calls;
  });
  ASSERT_LT(calls, 200) << "the virtual button never reached the game port";
  EXPECT_GT(calls, 3);
  EXPECT_EQ(j.Button(kButton1), 1);
  SDL_JoystickSetVirtualButton(stick_, 0, SDL_RELEASED);
  Run(30);
  EXPECT_EQ(j.Button(kAnyButton), 0);
  EXPECT_GT(j.Scale[kAxis1X], 0.0f);

  SetAxes(32767, 0);
  EXPECT_GE(j.Value(kAxis1X), 48);
  EXPECT_EQ(j.Value(kAxis1Y), 0);
  SetAxes(-32768, 0);
  EXPECT_LE(j.Value(kAxis1X), -48);

  // Unplugged: the axes are gone again.
  SDL_JoystickClose(stick_);
  stick_ = nullptr;
  SDL_JoystickDetachVirtual(device_);
  device_ = -1;
  Run(50);
  EXPECT_EQ(j.Detect(), 0);
}

// The calibration screen itself, the stick moved by the host's events at
// moments of the machine's clock while the screen waits for the button.
TEST_F(VirtualJoystickTest, TheCalibrationScreenCalibratesAPluggedInStick) {
  support::ScratchDir dir;  // no archive: the screen without its pictures
  ASSERT_EQ(screen.AllocBuffer(), 1);
  screen.SelectTarget(1);
  screen.SetGraphMode();
  Attach();
  Run(50);
  static VirtualJoystickTest* test;
  test = this;
  Machine& m = Machine::get();
  auto at = [&m](unsigned ms, void (*action)()) { m.clock.schedule(m.now() + pc::ClocksFromMilliseconds(ms), action); };
  at(100, [] { test->Move(-32768); });
  at(200, [] { test->Move(32767); });
  at(300, [] { test->Move(0); });
  at(400, [] { SDL_JoystickSetVirtualButton(test->stick_, 0, SDL_PRESSED); });
  at(500, [] { SDL_JoystickSetVirtualButton(test->stick_, 0, SDL_RELEASED); });
  // Should the press never arrive, the port's own button ends the wait.
  at(3000, [] { Machine::get().gamePort.setButton(0, true); });
  at(3100, [] { Machine::get().gamePort.setButton(0, false); });
  const std::vector<std::uint8_t> sky(320 * 200, 3);
  ResetDevices();
  const pc::Time start = m.now();
  CalibrationScreen(1, 0x01, sky.data());
  EXPECT_LT(m.now() - start, pc::ClocksFromMilliseconds(2900)) << "the button never arrived";
  EXPECT_GT(joystick.Scale[kAxis1X], 0.0f);
  EXPECT_GT(joystick.Max[kAxis1X] - joystick.Min[kAxis1X], 1000);
  EXPECT_EQ(std::filesystem::file_size(kCalibrationFile), 148u);
  ResetDevices();
}

}  // namespace
