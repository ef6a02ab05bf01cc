// The real program, run from the ready-to-fly folder, without a display:
// what it only prints needs no window.
#include <gtest/gtest.h>

#include <string>

#include "UsageText.h"
#include "support/CommandRun.h"

namespace {

// args reaches the shell unquoted, so "-q -h CESSNA" arrives as three arguments. Standard error is
// dropped, which leaves only standard output to compare.
support::CommandRun RunSkyrig(const std::string& args) {
  const std::string command =
      std::string("cd '") + SKYRIG_FLY_DIR +
      "' && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy ./skyrig " + args +
      " 2>/dev/null";
  return support::RunCommand(command);
}

TEST(SkyrigBinary, HelpOptionsPrintTheUsageAndEndWithStatusZero) {
  for (const char* args : {"-?", "-h", "/h", "-q -h CESSNA"}) {
    const support::CommandRun run = RunSkyrig(args);
    EXPECT_EQ(run.status, 0) << args;
    EXPECT_EQ(run.out, kUsageText) << args;
  }
}

TEST(SkyrigBinary, ModelNameTooLongIsRefused) {
  const support::CommandRun run = RunSkyrig("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  // A non-zero status alone proves little, since a failed cd gives one too; the message shows that
  // the program itself refused the 26-letter name.
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.out.find("Model name too long : ABCDEFGHIJKLMNOPQRSTUVWXYZ"), std::string::npos) << run.out;
}

}  // namespace
