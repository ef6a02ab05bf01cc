// The window frontend on SDL's dummy drivers (no X server, no sound card):
// host key events reach the BIOS key buffer as their codes, the window's
// own keys do not, closing the window is a close request, the clock
// sleeps while virtual time runs ahead, and the display is shown at the
// retrace when it changed.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/dos/Ports.h"
#include "platform/frontends/sdl/SdlFrontend.h"
#include "platform/machine/Machine.h"
#include "platform/services/Console.h"
#include "support/AudioCapture.h"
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

// The sound device hears each buffer as it leaves, with the host's time.
struct Heard {
  std::mutex mutex;
  std::vector<std::pair<std::chrono::steady_clock::time_point, bool>> buffers;  // when, and whether it sounded
  static void Listen(void* self, const std::int16_t* mono, std::size_t frames) {
    auto* heard = static_cast<Heard*>(self);
    const bool sounding = std::any_of(mono, mono + frames, [](std::int16_t s) { return s != 0; });
    std::lock_guard lock(heard->mutex);
    heard->buffers.emplace_back(std::chrono::steady_clock::now(), sounding);
  }
  // The buffers that left between `from` and `to` after `start`, and how
  // many of them sounded.
  std::pair<int, int> between(std::chrono::steady_clock::time_point start, int fromMs, int toMs) {
    std::lock_guard lock(mutex);
    int all = 0, sounding = 0;
    for (const auto& [when, sounded] : buffers) {
      const double ms = std::chrono::duration<double, std::milli>(when - start).count();
      if (ms < fromMs || ms >= toMs) continue;
      ++all;
      sounding += sounded ? 1 : 0;
    }
    return {all, sounding};
  }
};

// A program held up (here: the test's thread asks nothing of the machine,
// so its clock stands still) keeps its chips sounding, as real ones do,
// until it has been held up for longer than a program waiting for a
// retrace would be; then the device falls silent and counts it.
TEST_F(SdlFrontendTest, TheChipsSoundOnWhileTheProgramIsHeldUpThenFallSilent) {
  if (!frontend_->audio().isOpen()) GTEST_SKIP() << "no sound device";
  Heard heard;
  frontend_->audio().setListener(&Heard::Listen, &heard);
  support::SpeakerTone(1000);
  pc::delay(100);
  EXPECT_EQ(frontend_->audio().queue().underruns(), 0u);
  const auto held = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  const auto [during, soundedDuring] = heard.between(held, 10, 110);
  EXPECT_GE(during, 3);
  EXPECT_EQ(soundedDuring, during) << "the sound broke off while the program was held up";
  const auto [after, soundedAfter] = heard.between(held, 350, 600);
  EXPECT_GE(after, 3);
  EXPECT_EQ(soundedAfter, 0) << "the sound went on long after the program stopped";
  EXPECT_EQ(frontend_->audio().queue().underruns(), 1u);
  support::SpeakerOff();
  frontend_->audio().setListener(nullptr, nullptr);
}

TEST_F(SdlFrontendTest, TheDisplayIsShownAtTheRetraceWhenItChanged) {
  Machine& m = Machine::get();
  // The machine calls in at least once a millisecond: 2 ms past a
  // retrace, the frontend has seen it.
  auto pastNextRetrace = [&m] { m.advanceTo(m.vga.nextRetraceStart(m.now()) + pc::kPitHz / 500); };
  m.vga.setMode(pc::Vga::kModeGraphics);
  pastNextRetrace();
  std::uint64_t shown = frontend_->picture().framesShown();
  pastNextRetrace();
  pastNextRetrace();
  EXPECT_EQ(frontend_->picture().framesShown(), shown) << "an unchanged display is not drawn again";
  m.vga.graphics()[1234] = 7;
  pastNextRetrace();
  EXPECT_EQ(frontend_->picture().framesShown(), shown + 1);
  m.vga.graphics()[1234] = 8;
  pc::PresentFrame();
  EXPECT_EQ(frontend_->picture().framesShown(), shown + 2);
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

namespace {

// A program that fires the game port's one-shots with no stick plugged in
// is told once, on standard error and in the title; a stick plugged in
// after that is told once at the program's next firing.
TEST_F(SdlFrontendTest, AGamePortReadWithoutAStickIsSaidAndTheStickPluggedInLater) {
  if (SDL_NumJoysticks() > 0) GTEST_SKIP() << "this host has a joystick plugged in";
  testing::internal::CaptureStderr();
  Pump();
  const std::string before = SDL_GetWindowTitle(frontend_->picture().window());
  for (int i = 0; i < 3; ++i) {
    pc::outp(0x201, 0);
    Pump();
  }
  const std::string missing = SDL_GetWindowTitle(frontend_->picture().window());
  const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 4, 4, 0);
  ASSERT_GE(index, 0) << SDL_GetError();
  const std::string name = SDL_JoystickNameForIndex(index) ? SDL_JoystickNameForIndex(index) : "";
  for (int i = 0; i < 5; ++i) Pump();  // the device arrives, nobody reads it yet
  const std::string unread = SDL_GetWindowTitle(frontend_->picture().window());
  pc::outp(0x201, 0);
  Pump();
  pc::outp(0x201, 0);
  Pump();
  const std::string found = SDL_GetWindowTitle(frontend_->picture().window());
  const std::string said = testing::internal::GetCapturedStderr();
  SDL_JoystickDetachVirtual(index);
  Pump();
  const std::string missingLine = "Joystick: the program reads the game port and none is plugged in";
  const std::string foundLine = "Joystick: the joystick \"" + name + "\" plugged in and read";
  EXPECT_EQ(before, "SKYRIG");
  EXPECT_EQ(missing, "SKYRIG: " + missingLine);
  EXPECT_EQ(unread, missing);
  EXPECT_EQ(found, "SKYRIG: " + foundLine);
  // Between them the device's own line as it arrives.
  EXPECT_EQ(said, missingLine + "\nJoystick: " + name + "\n" + foundLine + "\n");
}

}  // namespace
