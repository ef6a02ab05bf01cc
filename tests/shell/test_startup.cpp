// Start-up failures end in text mode with every interrupt vector as the
// BIOS left it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "flight/FlightState.h"
#include "platform/machine/Machine.h"
#include "platform/services/Bios.h"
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

using StartState = support::SimulatorTest;

TEST_F(StartState, TheFlightBeginsFiveMetresNorthHeadingEastAtTwoMetresASecond) {
  flightState.state.alpha = 0.3f;
  flightState.rates.pos_z = -4;
  flightState.throttleInput = 80;
  flightState.state.pos_z = 12;
  std::snprintf(hudText, sizeof hudText, "Zoom -2.5");
  hudFrames = 6;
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
  EXPECT_STREQ(hudText, "");
  EXPECT_EQ(hudFrames, 0);
  EXPECT_EQ(loop.prevDistance, 0);
  EXPECT_EQ(loop.frameCountdown, 60);
}

}  // namespace
