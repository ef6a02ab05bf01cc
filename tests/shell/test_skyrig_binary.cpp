// The real program, run from the ready-to-fly folder, without a display:
// what it only prints needs no window.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "UsageText.h"

namespace {

struct ProgramRun {
  std::string output;
  int status = -1;
};

ProgramRun RunSkyrig(const std::string& args) {
  const std::string command =
      std::string("cd '") + SKYRIG_FLY_DIR +
      "' && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy ./skyrig " + args +
      " 2>/dev/null";
  ProgramRun run;
  std::FILE* p = popen(command.c_str(), "r");
  if (!p) return run;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) run.output.append(buffer, n);
  const int raw = pclose(p);
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return run;
}

TEST(SkyrigBinary, HelpOptionsPrintTheUsageAndEndWithStatusZero) {
  for (const char* args : {"-?", "-h", "/h", "-q -h CESSNA"}) {
    const ProgramRun run = RunSkyrig(args);
    EXPECT_EQ(run.status, 0) << args;
    EXPECT_EQ(run.output, kUsageText) << args;
  }
}

TEST(SkyrigBinary, ModelNameTooLongIsRefused) {
  const ProgramRun run = RunSkyrig("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.output.find("Model name too long : ABCDEFGHIJKLMNOPQRSTUVWXYZ"), std::string::npos) << run.output;
}

}  // namespace
