// --help of the programs on the virtual PC: the platform's options, one a
// line, and a word on the program's own, on standard output; nothing else
// runs, nothing opens and nothing is written, whatever else the command line
// holds.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "platform/host/options/PlatformOptions.h"
#include "shell/StartSettings.h"
#include "support/CommandRun.h"
#include "support/FlyFolder.h"

namespace {

std::set<std::string> Entries(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

TEST(PlatformHelp, ListsThePlatformsOptionsSaysWhereTheProgramsOwnAreAndEnds) {
  const struct {
    const char* program;
    const char* args;
    std::string ownOptions;
  } cases[] = {
      {"skyrig", "--help", std::string("skyrig ") + kSimulatorOwnOptions + "\n"},
      {"txtest", "--help", "txtest takes no options of its own.\n"},
      // Among the program's own arguments and a bad platform option: still
      // only the list, neither the usage text nor a flight nor an error.
      {"skyrig", "-q CESSNA --help -?", std::string("skyrig ") + kSimulatorOwnOptions + "\n"},
      {"skyrig", "--colour --help", std::string("skyrig ") + kSimulatorOwnOptions + "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.args);
    support::FlyFolder fly(SKYRIG_FLY_DIR);
    const std::set<std::string> before = Entries(fly.dir());
    // No display and no home: --help needs neither a window nor a folder.
    const support::CommandRun run = support::RunCommand("cd '" + fly.dir() + "' && env -u DISPLAY -u HOME ./" +
                                                        c.program + " " + c.args + " 2>&1 </dev/null");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, pc::PlatformOptionsHelp(c.program) + "\n" + c.ownOptions);
    for (const char* line : {"\n  --headless ", "\n  --input=FILE ", "\n  --help "})
      EXPECT_NE(run.out.find(line), std::string::npos) << line;
    // The simulator's settings from the environment, each by its name.
    if (std::string(c.program) == "skyrig") {
      for (const char* line :
           {"\n  SKYRIG_WIND=speed[,direction[,gusts[,thermals]]]\n", "\n  SKYRIG_RX_OFFSET=COUNTS "})
        EXPECT_NE(run.out.find(line), std::string::npos) << line;
    }
    EXPECT_EQ(Entries(fly.dir()), before);
  }
}

}  // namespace
