// Start-up failures end in text mode with every interrupt vector as the
// BIOS left it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "flight/FlightState.h"
#include "platform/machine/Machine.h"
#include "platform/services/BiosService.h"
#include "shell/SimState.h"
#include "shell/Startup.h"
#include "support/FlyingField.h"
#include "support/FreshState.h"

namespace {

// Runs at exit inside the dying child: reports the video mode and whether
// the timer interrupt still has the BIOS's handler.
void ReportMachine() {
  pc::Machine& m = pc::Machine::get();
  std::fprintf(stderr, "mode %d timer %s\n", pc::BiosGetVideoMode(),
               m.vector(0x08) == &pc::Bios::TimerHandler ? "bios" : "hooked");
}

void StartIn(const support::FlyingField& field, const char* arg) {
  if (chdir(field.dir().c_str()) != 0) std::exit(9);
  // The machine is powered on before the reporter is registered, so that
  // it is destroyed after the reporter has run.
  pc::Machine::get();
  std::atexit(ReportMachine);
  char name[] = "skyrig";
  char option[16];
  std::snprintf(option, sizeof option, "%s", arg);
  char* argv[] = {name, option, nullptr};
  SimulatorMain(2, argv);
}

using StartupDeathTest = support::SimulatorTest;

TEST_F(StartupDeathTest, FailuresLeaveTextModeAndNoHook) {
  struct Case {
    support::FieldParts parts;
    const char* arg;
  };
  const Case cases[] = {
      {{.sky = false}, "-q"},    {{.model = false}, "-q"},
      {{.model = false}, "-qd"},  // the timer comes only after the model
      {{.rc1a = false}, "-d"},    // the logo sequence fails before it too
      {{.banner = false}, "-d"},
  };
  for (const Case& c : cases) {
    support::FlyingField field(c.parts);
    EXPECT_EXIT(StartIn(field, c.arg), ::testing::ExitedWithCode(1), "mode 3 timer bios");
  }
}

// Runs the start-up in the field and reports, before any flight, how the
// DAC compares with the palette the field's archive holds: below entry 128
// and from 128 up.
void StartAndReportPalette(const support::FlyingField& field, bool quick) {
  if (chdir(field.dir().c_str()) != 0) std::exit(9);
  StartupOptions options;
  options.quickStart = quick ? 1 : 0;
  FrameLoopState loop;
  SetStartState(loop);
  StartUp(options, loop);
  const std::vector<std::uint8_t> loaded = support::PaletteBytes();
  int lower = 0, upper = 0;
  for (int i = 0; i < 256; ++i) {
    const pc::Rgb c = pc::Machine::get().vga.dac(i);
    const bool same = c.r == loaded[3 * i] && c.g == loaded[3 * i + 1] && c.b == loaded[3 * i + 2];
    (i < 128 ? lower : upper) += same ? 0 : 1;
  }
  std::fprintf(stderr, "lower %s upper %s\n", lower ? "changed" : "loaded", upper ? "changed" : "loaded");
  std::_Exit(0);
}

TEST_F(StartupDeathTest, QuickStartLeavesThePaletteAsLoadedTheIntroDarkensTheUpperHalf) {
  support::FlyingField field;
  EXPECT_EXIT(StartAndReportPalette(field, true), ::testing::ExitedWithCode(0), "lower loaded upper loaded");
  EXPECT_EXIT(StartAndReportPalette(field, false), ::testing::ExitedWithCode(0), "lower loaded upper changed");
}

// Starts with the timer (-q -t), then shuts down while watching the
// machine 1 ms into the shutdown, when the closing frames are being drawn.
void ShutDownAndWatch(const support::FlyingField& field) {
  if (chdir(field.dir().c_str()) != 0) std::exit(9);
  StartupOptions options;
  options.quickStart = 1;
  options.useTimer = 1;
  FrameLoopState loop;
  SetStartState(loop);
  StartUp(options, loop);
  pc::Machine& m = pc::Machine::get();
  std::fprintf(stderr, "flying: timer %s\n", m.vector(0x08) == &pc::Bios::TimerHandler ? "bios" : "hooked");
  m.clock.schedule(m.now() + pc::ClocksFromMilliseconds(1), [&m] {
    std::fprintf(stderr, "closing: timer %s mode %d\n", m.vector(0x08) == &pc::Bios::TimerHandler ? "bios" : "hooked",
                 pc::BiosGetVideoMode());
  });
  ShutDown(options, loop);
  std::fprintf(stderr, "done: mode %d\n", pc::BiosGetVideoMode());
  std::_Exit(0);
}

TEST_F(StartupDeathTest, TheTimerIsGivenBackBeforeTheClosingFrames) {
  support::FlyingField field;
  EXPECT_EXIT(ShutDownAndWatch(field), ::testing::ExitedWithCode(0),
              "flying: timer hooked\nclosing: timer bios mode 19\n(.|\n)*done: mode 3");
}

using StartState = support::SimulatorTest;

TEST_F(StartState, TheFlightBeginsFiveMetresNorthHeadingEastAtTwoMetresASecond) {
  flightState.state.alpha = 0.3f;
  flightState.rates.pos_z = -4;
  flightState.throttleInput = 80;
  flightState.state.pos_z = 12;
  std::snprintf(sim.hud.text, sizeof sim.hud.text, "Zoom -2.5");
  sim.hud.frames = 6;
  FrameLoopState loop;
  loop.prevDistance = 900;
  loop.frameCountdown = 3;
  SetStartState(loop);
  FlightState expect;
  expect.state.vt = 2.0f;
  expect.state.pos_x = 5.0f;
  expect.state.psi = 1.5707964f;
  for (std::size_t i = 0; i < FlightVars::kCount; ++i) {
    EXPECT_EQ(flightState.state[i], expect.state[i]) << "state " << i;
    EXPECT_EQ(flightState.rates[i], 0.0f) << "rate " << i;
  }
  EXPECT_EQ(flightState.throttleInput, 0.0);
  EXPECT_STREQ(sim.hud.text, "");
  EXPECT_EQ(sim.hud.frames, 0);
  EXPECT_EQ(loop.prevDistance, 0);
  EXPECT_EQ(loop.frameCountdown, 60);
}

}  // namespace
