// Start-up failures end in text mode with every interrupt vector as the
// BIOS left it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "FlyingField.h"
#include "platform/Bios.h"
#include "platform/Machine.h"
#include "shell/Startup.h"

namespace {

// Runs at exit inside the dying child: reports the video mode and whether
// the timer interrupt still has the BIOS's handler.
void ReportMachine() {
  pc::Machine& m = pc::Machine::get();
  std::fprintf(stderr, "mode %d timer %s\n", pc::BiosGetVideoMode(),
               m.vector(0x08) == &pc::Bios::TimerHandler ? "bios" : "hooked");
}

void StartIn(const fixture::FlyingField& field, const char* arg) {
  if (chdir(field.dir().c_str()) != 0) std::exit(9);
  std::atexit(ReportMachine);
  char name[] = "skyrig";
  char option[16];
  std::snprintf(option, sizeof option, "%s", arg);
  char* argv[] = {name, option, nullptr};
  SimulatorMain(2, argv);
}

TEST(StartupDeathTest, FailuresLeaveTextModeAndNoHook) {
  struct Case {
    fixture::FieldParts parts;
    const char* arg;
  };
  const Case cases[] = {
      {{.sky = false}, "-q"},
      {{.model = false}, "-q"},
      {{.model = false}, "-d"},  // the timer comes only after the model
  };
  for (const Case& c : cases) {
    fixture::FlyingField field(c.parts);
    EXPECT_EXIT(StartIn(field, c.arg), ::testing::ExitedWithCode(1), "mode 3 timer bios");
  }
}

}  // namespace
