// The loaders of the airplane and its shadow: the flight-model file read
// first, a missing file answered with 0, and a refused flight model ending
// the program through the fatal-error exit with its own message.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine3d/DisplayList.h"
#include "flight/FlightParams.h"
#include "platform/dos/Bios.h"
#include "platform/services/FileService.h"
#include "shell/ModelLoader.h"
#include "support/FreshState.h"
#include "support/ScratchDir.h"

namespace {

namespace fs = std::filesystem;

class ModelLoaderTest : public support::SimulatorTest {
 protected:
  void SetUp() override {
    SimulatorTest::SetUp();
    saved_ = fs::current_path();
    fs::current_path(SKYRIG_TEST_DATA "/fixtures");
  }
  void TearDown() override {
    fs::current_path(saved_);
    SimulatorTest::TearDown();
  }
  fs::path saved_;
};

TEST_F(ModelLoaderTest, FlightModelNameIsCutAtTheFirstDot) {
  EXPECT_EQ(FlightModelName("TRAINER.POL"), "TRAINER.FM");
  EXPECT_EQ(FlightModelName("GLIDER"), "GLIDER.FM");
  EXPECT_EQ(FlightModelName("A.B.POL"), "A.FM");
}

TEST_F(ModelLoaderTest, ReadsTheFlightModelFirstEvenWhenThePolFileIsMissing) {
  ASSERT_EQ(LoadModel("FMTEST.POL"), 1);
  EXPECT_DOUBLE_EQ(flightParams.Gravity, 3.7);
  EXPECT_DOUBLE_EQ(flightParams.WingSpan, 2.25);
  flightParams = FlightParams{};
  EXPECT_EQ(LoadModel("NOPOL.POL"), 0);
  EXPECT_DOUBLE_EQ(flightParams.Gravity, 1.5);
  EXPECT_EQ(displayList.objectCount, 1);
  EXPECT_EQ(LoadShadow("NOPOL.POL"), 0);
  EXPECT_EQ(displayList.objectCount, 1);
}

// What is said of a model that is not there: the names looked for and not
// found, as the pilot gave them, and where they were looked for.
TEST_F(ModelLoaderTest, AMissingModelIsNamedWithItsFlightModelAndTheFoldersLookedIn) {
  support::ScratchDir dir;
  const std::string here = fs::current_path().string();
  std::ofstream("glider.fm") << "Weight = 2\n";  // found whatever its case
  std::ofstream("CUB.POL") << "";
  const struct {
    const char* name;
    std::string said;
  } cases[] = {
      {"CESSNA.POL", "CESSNA.POL and CESSNA.FM not found in " + here + " (looked for in any case)"},
      {"cessna.x.pol", "cessna.x.pol and cessna.FM not found in " + here + " (looked for in any case)"},
      {"GLIDER.POL", "GLIDER.POL not found in " + here + " (looked for in any case)"},
      {"/no/such/folder/JET.POL",
       "/no/such/folder/JET.POL and /no/such/folder/JET.FM not found (looked for in any case)"},
      {"cub.pol", "cub.pol: cannot be opened"},
  };
  for (const auto& c : cases) EXPECT_EQ(MissingModelText(c.name), c.said) << c.name;

  // An installed program looks in the pilot's folder, then in its data.
  pc::SetDataFolder("/usr/share/games/nowhere");
  EXPECT_EQ(MissingModelText("CESSNA.POL"), "CESSNA.POL and CESSNA.FM not found in " + here +
                                                " nor in /usr/share/games/nowhere (looked for in any case)");
  pc::SetDataFolder("");

  if (::geteuid() != 0) {  // root reads any file
    fs::permissions("CUB.POL", fs::perms::none);
    EXPECT_EQ(MissingModelText("CUB.POL"), "CUB.POL: is there but cannot be read (Permission denied)");
  }
}

// In the child of a death test: standard output goes to standard error
// (which the test matches), and at exit the video mode is reported.
void ReportModeAtExit() { std::fprintf(stderr, "[mode %d]", pc::BiosGetVideoMode()); }

TEST_F(ModelLoaderTest, RefusedFlightModelEndsWithItsOwnMessage) {
  EXPECT_EXIT(
      {
        pc::BiosSetVideoMode(0x13);
        std::fflush(stdout);
        dup2(2, 1);
        std::atexit(ReportModeAtExit);
        LoadModel("BADFM.POL");
      },
      ::testing::ExitedWithCode(1), "\n\nError : BADFM\\.FM: Weight = 0[^\n]*\n\n\\[mode 3\\]");
}

}  // namespace
