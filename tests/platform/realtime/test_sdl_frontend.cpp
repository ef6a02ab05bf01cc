// The window frontend on SDL's dummy drivers (no X server, no sound card):
// host key events reach the BIOS key buffer as their codes, the window's
// own keys do not, closing the window is a close request, the clock
// sleeps while virtual time runs ahead, and the display is shown at the
// retrace when it changed.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/frontends/sdl/SdlFrontend.h"
#include "platform/machine/Machine.h"
#include "platform/services/Console.h"
#include "support/FreshState.h"

namespace {

using pc::Machine;
using pc::sdl::SdlFrontend;

class SdlFrontendTest : public support::MachineTest {
 protected:
  void SetUp() override {
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    support::MachineTest::SetUp();
    pc::sdl::SdlOptions options;
    options.ppm = pc::sdl::PpmSource::Off;
    frontend_ = std::make_unique<SdlFrontend>(Machine::get(), options, nullptr);
    std::string error;
    ASSERT_TRUE(frontend_->open(&error)) << error;
    Machine::get().setFrontend(frontend_.get());
    frontend_->start();
  }
  void TearDown() override {
    Machine::get().setFrontend(nullptr);
    frontend_.reset();
    support::MachineTest::TearDown();
  }

  // Lets the frontend fetch the host's events (it does every 8 ms).
  void Pump() {
    std::this_thread::sleep_for(std::chrono::milliseconds(9));
    frontend_->synchronise(Machine::get());
  }

  static void PushKey(SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod, bool down = true) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = scancode;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
  }

  std::unique_ptr<SdlFrontend> frontend_;
};

TEST_F(SdlFrontendTest, KeysReachTheKeyBufferAndWindowKeysDoNot) {
  PushKey(SDLK_UP, SDL_SCANCODE_UP, KMOD_NONE);
  PushKey(SDLK_UP, SDL_SCANCODE_UP, KMOD_NONE, false);
  PushKey(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT);  // full screen, not a key
  PushKey(SDLK_F10, SDL_SCANCODE_F10, KMOD_LCTRL);       // releases the mouse, not a key
  PushKey(SDLK_a, SDL_SCANCODE_A, KMOD_LSHIFT);
  PushKey(SDLK_a, SDL_SCANCODE_A, KMOD_LSHIFT, false);
  Pump();
  EXPECT_EQ(pc::getch(), 0);
  EXPECT_EQ(pc::getch(), 72);
  EXPECT_EQ(pc::getch(), 'A');
  EXPECT_FALSE(pc::kbhit());
}

TEST_F(SdlFrontendTest, AHeldKeyRepeatsAsTheBiosDoes) {
  PushKey(SDLK_RIGHT, SDL_SCANCODE_RIGHT, KMOD_NONE);
  Pump();
  Machine& m = Machine::get();
  // 0.8 s held: the press and the repeats at 0.5 s and 0.59 s and 0.68 s
  // and 0.78 s, give or take the one at the edge.
  pc::delay(800);
  PushKey(SDLK_RIGHT, SDL_SCANCODE_RIGHT, KMOD_NONE, false);
  Pump();
  std::size_t keys = m.console.keyboard.size();
  EXPECT_GE(keys, 4u);
  EXPECT_LE(keys, 6u);
  m.advanceTo(m.now() + pc::kPitHz / 2);
  EXPECT_EQ(m.console.keyboard.size(), keys) << "repeats after the release";
}

TEST_F(SdlFrontendTest, ClosingTheWindowIsACloseRequest) {
  SDL_Event e{};
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
  Pump();
  EXPECT_TRUE(pc::CloseRequested());
  EXPECT_EQ(pc::getch(), 27);  // programs that only read keys end on Esc
}

TEST_F(SdlFrontendTest, WaitingTakesRealTime) {
  Machine& m = Machine::get();
  auto start = std::chrono::steady_clock::now();
  pc::delay(200);
  double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  // The clock follows the host's: a lag of up to 100 ms from before the
  // wait may be caught up during it, so it may end that much sooner.
  EXPECT_GE(ms, 100);
  EXPECT_LT(ms, 1000);
  (void)m;
}

TEST_F(SdlFrontendTest, TheDisplayIsShownAtTheRetraceWhenItChanged) {
  Machine& m = Machine::get();
  // The machine calls in at least once a millisecond: 2 ms past a
  // retrace, the frontend has seen it.
  auto pastNextRetrace = [&m] { m.advanceTo(m.vga.nextRetraceStart(m.now()) + pc::kPitHz / 500); };
  m.vga.setMode(pc::Vga::kModeGraphics);
  pastNextRetrace();
  std::uint64_t shown = frontend_->video().framesShown();
  pastNextRetrace();
  pastNextRetrace();
  EXPECT_EQ(frontend_->video().framesShown(), shown) << "an unchanged display is not drawn again";
  m.vga.graphics()[1234] = 7;
  pastNextRetrace();
  EXPECT_EQ(frontend_->video().framesShown(), shown + 1);
  m.vga.graphics()[1234] = 8;
  pc::PresentFrame();
  EXPECT_EQ(frontend_->video().framesShown(), shown + 2);
}

}  // namespace

namespace {

// Without a sound device the window still opens and the run goes on silent,
// said once on standard error.
using SdlFrontendNoSound = support::MachineTest;

TEST_F(SdlFrontendNoSound, RunsSilentAndSaysSo) {
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  {
    pc::sdl::SdlOptions options;
    options.ppm = pc::sdl::PpmSource::Off;
    SdlFrontend frontend(Machine::get(), options, nullptr);
    std::string error;
    testing::internal::CaptureStderr();
    bool opened = frontend.open(&error);
    std::string said = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(opened) << error;
    EXPECT_NE(said.find("No audio device"), std::string::npos) << said;
    EXPECT_NE(said.find("running without sound"), std::string::npos) << said;
    EXPECT_FALSE(Machine::get().audio.hasSinks());
    Machine::get().setFrontend(&frontend);
    frontend.start();
    pc::sound(440);
    pc::delay(30);
    pc::nosound();
    Machine::get().setFrontend(nullptr);
  }
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
}

// With ALSA and no sound card, the one line is all: none of the sound
// library's own errors before it.
TEST_F(SdlFrontendNoSound, TheSoundLibrarysOwnErrorsStayQuiet) {
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  ::setenv("SDL_AUDIODRIVER", "alsa", 1);
  std::string said, error;
  bool opened = false, sound = false;
  {
    pc::sdl::SdlOptions options;
    options.ppm = pc::sdl::PpmSource::Off;
    SdlFrontend frontend(Machine::get(), options, nullptr);
    testing::internal::CaptureStderr();
    opened = frontend.open(&error);
    said = testing::internal::GetCapturedStderr();
    sound = Machine::get().audio.hasSinks();
  }
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  ASSERT_TRUE(opened) << error;
  if (sound) GTEST_SKIP() << "this host has a sound card";
  EXPECT_EQ(said.find("ALSA lib"), std::string::npos) << said;
  EXPECT_NE(said.find("running without sound"), std::string::npos) << said;
}

}  // namespace
