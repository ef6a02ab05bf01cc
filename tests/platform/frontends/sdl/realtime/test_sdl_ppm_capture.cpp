// Transmitter pulses through the real audio input path: SDL's disk audio
// driver plays a file of synthetic line-in sound into the capture device
// at real-time pace, and the program's IRQ 7 handler sees one interrupt
// per pulse, with the channel intervals that were sent. Nothing is heard
// until the program enables the port's interrupt. An input that stays
// silent for two seconds is said on standard error and in the window's
// title, and so are the pulses that come back; a gamepad (--ppm=gamepad)
// unplugged stops its pulses, and that is said too.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/dos/Interrupts.h"
#include "platform/dos/Ports.h"
#include "platform/frontends/sdl/SdlFrontend.h"
#include "platform/machine/Machine.h"
#include "platform/services/Console.h"
#include "support/FreshState.h"
#include "support/LineIn.h"
#include "support/ScratchDir.h"
#include "support/TextFile.h"

namespace {

using pc::Machine;
using pc::Time;

constexpr int kIntervalsUs[8] = {1000, 1200, 1500, 1800, 2000, 1100, 1650, 1333};

std::vector<Time> g_pulses;
void PulseHandler() {
  g_pulses.push_back(Machine::get().now());
  pc::outp(0x20, 0x20);
}

// The parallel port's interrupt (IRQ 7) unmasked, its pulses taken into
// g_pulses from now on.
void HookIrq7() {
  g_pulses.clear();
  pc::setvect(0x0F, PulseHandler);
  pc::outp(0x21, pc::inp(0x21) & 0x7F);
}

// The line input's files and what SDL's disk driver writes go to a
// scratch folder of the test's own.
struct SdlPpmCapture : support::MachineTest {
  support::ScratchDir dir;
};

// The window frontend with its pulses from `source`, the frontend of the
// virtual PC from open() until it is dropped.
class PulseWindow {
 public:
  explicit PulseWindow(pc::sdl::PpmSource source, const std::string& title = pc::sdl::SdlOptions().title)
      : frontend_(Machine::get(), Options(source, title), nullptr) {}
  ~PulseWindow() { Machine::get().setFrontend(nullptr); }
  PulseWindow(const PulseWindow&) = delete;
  PulseWindow& operator=(const PulseWindow&) = delete;

  // Opens the window and the sound, and starts the frontend on the virtual
  // PC; false, with the reason in `error`, when it cannot open.
  bool open(std::string* error) {
    if (!frontend_.open(error)) return false;
    Machine::get().setFrontend(&frontend_);
    frontend_.start();
    return true;
  }
  SDL_Window* window() { return frontend_.picture().window(); }

 private:
  static pc::sdl::SdlOptions Options(pc::sdl::PpmSource source, const std::string& title) {
    pc::sdl::SdlOptions options;
    options.title = title;
    options.ppm = source;
    return options;
  }
  pc::sdl::SdlFrontend frontend_;
};

// SDL's disk driver reading a line input from FILE, for as long as it lives.
struct DiskLineIn {
  explicit DiskLineIn(const char* file) {
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILEIN", file, 1);
    ::setenv("SDL_DISKAUDIOFILE", "ppm-audio-out.raw", 1);
  }
  ~DiskLineIn() {
    ::unsetenv("SDL_AUDIODRIVER");
    ::unsetenv("SDL_DISKAUDIOFILEIN");
    ::unsetenv("SDL_DISKAUDIOFILE");
  }
};

TEST_F(SdlPpmCapture, PulsesFromTheAudioInputReachIrq7WithTheirIntervals) {
  support::WriteTrainerLineIn("ppm-line-in.raw", 4.0, {std::begin(kIntervalsUs), std::end(kIntervalsUs)});
  auto lineIn = std::make_unique<DiskLineIn>("ppm-line-in.raw");
  {
    PulseWindow frontend(pc::sdl::PpmSource::Audio);
    std::string error;
    ASSERT_TRUE(frontend.open(&error)) << error;

    HookIrq7();
    pc::delay(300);
    EXPECT_TRUE(g_pulses.empty()) << "pulses before the port's interrupt was enabled";
    pc::outp(0x37A, 0x14);
    pc::delay(1500);
    pc::outp(0x37A, 0x04);
  }
  lineIn.reset();

  // Line the intervals up with the frame: the sync gap is the one above
  // 5 ms; each of the eight after it must be the one sent.
  ASSERT_GT(g_pulses.size(), 200u) << "too few pulses came through";
  std::vector<double> errorsUs;
  int channel = -1;
  for (std::size_t i = 1; i < g_pulses.size(); ++i) {
    double us = static_cast<double>(g_pulses[i] - g_pulses[i - 1]) * 1e6 / static_cast<double>(pc::kPitHz);
    if (us > 5000) {
      channel = 0;
      continue;
    }
    if (channel < 0 || channel >= 8) continue;
    errorsUs.push_back(std::fabs(us - kIntervalsUs[channel]));
    ++channel;
  }
  ASSERT_GT(errorsUs.size(), 150u);
  std::sort(errorsUs.begin(), errorsUs.end());
  EXPECT_LT(errorsUs[errorsUs.size() / 2], 2.0) << "median interval error, us";
  // A busy host may hold the program up now and then; all but the odd
  // interval stay within 5 us even so.
  EXPECT_LT(errorsUs[errorsUs.size() * 98 / 100], 5.0) << "98th percentile interval error, us";
}

TEST_F(SdlPpmCapture, AnInputSilentForTwoSecondsIsSaidOnceAndThePulsesComingBackOnce) {
  // 4 s of a line input at rest, then 3 s of a transmitter's signal. The
  // disk driver hands its file over faster than real time (up to half as
  // fast again with small capture buffers), so the signal begins between
  // 2.7 and 4 s after the input opens and lasts past the last look.
  support::WriteTrainerLineIn("ppm-signal.raw", 3.0, {std::begin(kIntervalsUs), std::end(kIntervalsUs)});
  {
    std::ifstream signal("ppm-signal.raw", std::ios::binary);
    std::ofstream out("ppm-late-line-in.raw", std::ios::binary);
    const std::vector<float> rest(static_cast<std::size_t>(4.0 * support::kLineInRate), 0.1f);
    out.write(reinterpret_cast<const char*>(rest.data()), static_cast<std::streamsize>(rest.size() * sizeof(float)));
    out << signal.rdbuf();
  }
  auto lineIn = std::make_unique<DiskLineIn>("ppm-late-line-in.raw");
  std::string said, title;
  {
    PulseWindow frontend(pc::sdl::PpmSource::Audio, "txtest");
    std::string error;
    ASSERT_TRUE(frontend.open(&error)) << error;
    HookIrq7();
    testing::internal::CaptureStderr();
    // Not listening yet: however long, nothing is missing.
    pc::delay(2500);
    // Listening: the input opens and is at rest; the title says so from
    // 2 s on, until the pulses come.
    pc::outp(0x37A, 0x14);
    pc::delay(2200);
    const char* lostTitle = SDL_GetWindowTitle(frontend.window());
    EXPECT_EQ(std::string(lostTitle).rfind("txtest: Transmitter: no pulses for 2 s from ", 0), 0u) << lostTitle;
    pc::delay(2300);
    title = SDL_GetWindowTitle(frontend.window());
    pc::outp(0x37A, 0x04);
    said = testing::internal::GetCapturedStderr();
  }
  lineIn.reset();

  // The capture device is named: the default input here.
  const std::string source = "the default audio input";
  EXPECT_EQ(support::Occurrences(said, "Transmitter: no pulses for 2 s from " + source + "\n"), 1) << said;
  EXPECT_EQ(support::Occurrences(said, "Transmitter: pulses again from " + source + "\n"), 1) << said;
  EXPECT_EQ(support::Occurrences(said, "Transmitter:"), 3) << "the listening line and the two changes\n" << said;
  EXPECT_EQ(title, "txtest: Transmitter: pulses again from " + source);
  EXPECT_GT(g_pulses.size(), 200u) << "the pulses that came back";
}

TEST_F(SdlPpmCapture, AGamepadUnpluggedStopsItsPulsesAndThatIsSaid) {
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
  if (SDL_NumJoysticks() > 0) {
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    GTEST_SKIP() << "this host has a joystick plugged in";
  }
  const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 4, 4, 0);
  ASSERT_GE(index, 0) << SDL_GetError();
  std::string said;
  std::size_t plugged = 0, unplugged = 0;
  {
    PulseWindow frontend(pc::sdl::PpmSource::Gamepad);
    std::string error;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(frontend.open(&error)) << error;
    HookIrq7();
    pc::outp(0x37A, 0x14);
    pc::delay(500);
    plugged = g_pulses.size();
    SDL_JoystickDetachVirtual(index);
    pc::delay(100);  // the frame in flight ends
    unplugged = g_pulses.size();
    pc::delay(2500);
    pc::outp(0x37A, 0x04);
    said = testing::internal::GetCapturedStderr();
  }
  SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  EXPECT_GT(plugged, 100u) << "the gamepad's pulses, 9 every 22.5 ms";
  EXPECT_EQ(g_pulses.size(), unplugged) << "pulses after the gamepad was unplugged";
  EXPECT_EQ(said.find("--ppm=gamepad: no gamepad"), std::string::npos) << said;
  EXPECT_EQ(support::Occurrences(
                said, "Transmitter: no pulses for 2 s from the gamepad (--ppm=gamepad): none is plugged in\n"),
            1)
      << said;
  EXPECT_EQ(support::Occurrences(said, "Transmitter: pulses again"), 0) << said;
}

}  // namespace
