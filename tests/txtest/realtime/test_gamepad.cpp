// TEST in the window with --ppm=gamepad: a joystick (here SDL's virtual
// one, as a transmitter's USB dongle shows up) becomes a pulse train on the
// parallel port, and the dots are drawn where its sticks and buttons put
// them. Without one, the start says so, and so does the missing signal.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <sstream>

#include "platform/frontends/sdl/SdlFrontend.h"
#include "platform/host/script/Script.h"
#include "platform/host/script/ScriptPlayer.h"
#include "platform/machine/Machine.h"
#include "support/FreshState.h"
#include "support/TextFile.h"
#include "txtest/TxtestProgram.h"

namespace {

using TxtestGamepad = support::MachineTest;

// TEST in the window with the gamepad as its transmitter, fed the input
// script TEXT: its exit status.
int RunTxtestOnTheGamepad(const char* text) {
  pc::Machine& m = pc::Machine::get();
  std::istringstream in(text);
  std::string error;
  auto script = pc::Script::Parse(in, "script", &error);
  EXPECT_TRUE(script) << error;
  if (!script) return -1;
  pc::sdl::SdlOptions options;
  options.ppm = pc::sdl::PpmSource::Gamepad;
  pc::sdl::SdlFrontend frontend(m, options, std::make_unique<pc::ScriptPlayer>(m, std::move(*script)));
  m.setFrontend(&frontend);
  const int status = TxTestMain();
  frontend.shutdown();
  m.setFrontend(nullptr);
  return status;
}

TEST_F(TxtestGamepad, TheSticksAndButtonsMoveTheDots) {
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
  // Four axes in channel order (1.0 ms to 2.0 ms), four buttons for
  // channels 5 to 8 (held: 2.0 ms, else 1.0 ms).
  const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 4, 4, 0);
  ASSERT_GE(index, 0) << SDL_GetError();
  SDL_Joystick* stick = SDL_JoystickOpen(index);
  ASSERT_NE(stick, nullptr) << SDL_GetError();
  // 0.52 is 1760 us, -0.66 1170 us, 0.95 1975 us, -0.324 1338 us: values
  // 600, -808, 1112 and -408, each 8 counts from a pixel's edge.
  const double positions[4] = {0.52, -0.66, 0.95, -0.324};
  for (int a = 0; a < 4; ++a)
    SDL_JoystickSetVirtualAxis(stick, a, static_cast<Sint16>(positions[a] * 32767 + (positions[a] < 0 ? -0.5 : 0.5)));
  SDL_JoystickSetVirtualButton(stick, 1, SDL_PRESSED);
  SDL_JoystickUpdate();

  ResetState();
  const int status = RunTxtestOnTheGamepad("at 1000 key Esc\n");
  SDL_JoystickClose(stick);
  SDL_JoystickDetachVirtual(index);
  SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  ::unsetenv("SDL_AUDIODRIVER");

  EXPECT_EQ(status, 0);
  // Where the dots were drawn last: 16 counts a pixel.
  const int expected[8] = {600 / 16, -808 / 16, 1112 / 16, -408 / 16, -1214 / 16, 1172 / 16, -1214 / 16, -1214 / 16};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(ovalues[i] / 16, expected[i]) << "channel " << i + 1;
  ResetState();
}

TEST_F(TxtestGamepad, WithoutAGamepadTheStartSaysSoAndTheMissingPulsesAreSaidOnce) {
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
  const int sticks = SDL_NumJoysticks();
  SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  if (sticks > 0) GTEST_SKIP() << "this host has a joystick plugged in";
  ResetState();
  testing::internal::CaptureStderr();
  const int status = RunTxtestOnTheGamepad("at 3000 key Esc\n");
  const std::string said = testing::internal::GetCapturedStderr();
  ::unsetenv("SDL_AUDIODRIVER");
  ResetState();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(support::Occurrences(said, "--ppm=gamepad: no gamepad or joystick is plugged in"), 1) << said;
  EXPECT_EQ(support::Occurrences(
                said, "Transmitter: no pulses for 2 s from the gamepad (--ppm=gamepad): none is plugged in\n"),
            1)
      << said;
}

}  // namespace
