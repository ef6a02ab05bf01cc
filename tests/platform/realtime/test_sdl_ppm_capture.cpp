// Transmitter pulses through the real audio input path: SDL's disk audio
// driver plays a file of synthetic line-in sound into the capture device
// at real-time pace, and the program's IRQ 7 handler sees one interrupt
// per pulse, with the channel intervals that were sent. Nothing is heard
// until the program enables the port's interrupt.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "platform/dos/Interrupts.h"
#include "platform/dos/Ports.h"
#include "platform/frontends/sdl/SdlFrontend.h"
#include "platform/machine/Machine.h"
#include "platform/services/Console.h"
#include "support/FreshState.h"
#include "support/LineIn.h"

namespace {

using pc::Machine;
using pc::Time;

constexpr int kIntervalsUs[8] = {1000, 1200, 1500, 1800, 2000, 1100, 1650, 1333};

std::vector<Time> g_pulses;
void PulseHandler() {
  g_pulses.push_back(Machine::get().now());
  pc::outp(0x20, 0x20);
}

using SdlPpmCapture = support::MachineTest;

TEST_F(SdlPpmCapture, PulsesFromTheAudioInputReachIrq7WithTheirIntervals) {
  support::WriteTrainerLineIn("ppm-line-in.raw", 4.0, {std::begin(kIntervalsUs), std::end(kIntervalsUs)});
  ::setenv("SDL_VIDEODRIVER", "dummy", 1);
  ::setenv("SDL_AUDIODRIVER", "disk", 1);
  ::setenv("SDL_DISKAUDIOFILEIN", "ppm-line-in.raw", 1);
  ::setenv("SDL_DISKAUDIOFILE", "ppm-audio-out.raw", 1);
  Machine& m = Machine::get();
  {
    pc::sdl::SdlOptions options;
    options.ppm = pc::sdl::PpmSource::Audio;
    pc::sdl::SdlFrontend frontend(m, options, nullptr);
    std::string error;
    ASSERT_TRUE(frontend.open(&error)) << error;
    m.setFrontend(&frontend);
    frontend.start();

    g_pulses.clear();
    pc::setvect(0x0F, PulseHandler);
    pc::outp(0x21, pc::inp(0x21) & 0x7F);
    pc::delay(300);
    EXPECT_TRUE(g_pulses.empty()) << "pulses before the port's interrupt was enabled";
    pc::outp(0x37A, 0x14);
    pc::delay(1500);
    pc::outp(0x37A, 0x04);
    m.setFrontend(nullptr);
  }
  ::unsetenv("SDL_AUDIODRIVER");
  ::unsetenv("SDL_DISKAUDIOFILEIN");
  ::unsetenv("SDL_DISKAUDIOFILE");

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

}  // namespace
