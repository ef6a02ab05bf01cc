// The error exit (silence, text mode, the message, status 1) and the BIOS
// text written onto the graphics display.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine3d/DisplayList.h"
#include "platform/dos/Ports.h"
#include "platform/machine/Machine.h"
#include "platform/services/BiosService.h"
#include "platform/services/Console.h"
#include "platform/services/DisplayService.h"
#include "shell/FatalError.h"
#include "shell/ModelLoader.h"
#include "sound/Sound.h"
#include "support/FreshState.h"
#include "video/Screen.h"

namespace {

// At exit in a death test's child: the video mode and the speaker gate
// bits of port 61h, after what FatalError printed.
void ReportAtExit() { std::fprintf(stderr, "[mode %d, speaker %d]", pc::BiosGetVideoMode(), pc::inp(0x61) & 3); }

// Graphics mode with the engine droning on the speaker; standard output
// is sent to standard error, which the death test reads.
void PrepareChild() {
  pc::Machine::reset();
  screen.SetGraphMode();
  SoundSetEnabled(1);
  soundState.useFm = 0;
  EngineStart();
  if ((pc::inp(0x61) & 3) != 3) std::fprintf(stderr, "the speaker did not start");
  std::fflush(stdout);
  dup2(2, 1);
  std::atexit(ReportAtExit);
}

using FatalErrorTest = support::SimulatorTest;

TEST_F(FatalErrorTest, SilencesReturnsToTextModePrintsAndExitsWithOne) {
  EXPECT_EXIT(
      {
        PrepareChild();
        FatalError("Missing or corrupt resource : SKY");
      },
      ::testing::ExitedWithCode(1), "^\n\nError : Missing or corrupt resource : SKY\n\n\\[mode 3, speaker 0\\]$");
}

TEST_F(FatalErrorTest, MissingModelEndsWithInitializingModelFailed) {
  // What start-up does with the loader's answer.
  EXPECT_EXIT(
      {
        PrepareChild();
        std::filesystem::current_path(std::filesystem::temp_directory_path());
        displayList.InitList();
        if (!LoadModel("NOSUCHMODEL.POL")) FatalError("Initializing model failed");
      },
      ::testing::ExitedWithCode(1), "^\n\nError : Initializing model failed\n\n\\[mode 3, speaker 0\\]$");
}

// The folder a death test's child writes its model in, named after the
// test's own process, which removes it once the child has ended.
std::filesystem::path FatalFolder(pid_t test) {
  return std::filesystem::temp_directory_path() / ("skyrig_fatal_" + std::to_string(test));
}

TEST_F(FatalErrorTest, MalformedModelEndsWithItsOwnMessage) {
  EXPECT_EXIT(
      {
        PrepareChild();
        const auto dir = FatalFolder(getppid());
        std::filesystem::create_directories(dir);
        std::filesystem::current_path(dir);
        std::FILE* f = std::fopen("BROKEN.POL", "w");
        std::fputs("2\n0,0,0\n", f);
        std::fclose(f);
        displayList.InitList();
        if (!LoadModel("BROKEN.POL")) FatalError("Initializing model failed");
      },
      ::testing::ExitedWithCode(1),
      "^\n\nError : BROKEN\\.POL, line 1: 2 vertices but the file ends first\n\n\\[mode 3, speaker 0\\]$");
  std::error_code ec;
  std::filesystem::remove_all(FatalFolder(getpid()), ec);
}

class PrintAtTest : public support::SimulatorTest {
 protected:
  void SetUp() override {
    SimulatorTest::SetUp();
    pc::BiosSetVideoMode(0x13);
  }
  // The bounding box of the pixels of one colour on the display.
  struct Box {
    int left = 1000, top = 1000, right = -1, bottom = -1;
  };
  static Box Lit(int colour) {
    Box b;
    const std::uint8_t* d = pc::DisplayMemory();
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x)
        if (d[y * 320 + x] == colour) {
          b.left = std::min(b.left, x), b.right = std::max(b.right, x);
          b.top = std::min(b.top, y), b.bottom = std::max(b.bottom, y);
        }
    return b;
  }
};

TEST_F(PrintAtTest, CellsCountFromOneAndAreEightByEight) {
  PrintAt(5, 1, 66, "MMMM");
  const Box b = Lit(66);
  EXPECT_GE(b.left, 32);
  EXPECT_LT(b.left, 40);
  EXPECT_GE(b.right, 56);
  EXPECT_LT(b.right, 64);
  EXPECT_GE(b.top, 0);
  EXPECT_LE(b.bottom, 7);

  PrintAt(1, 2, 67, "W");
  const Box c = Lit(67);
  EXPECT_GE(c.left, 0);
  EXPECT_LE(c.right, 7);
  EXPECT_GE(c.top, 8);
  EXPECT_LE(c.bottom, 15);
}

TEST_F(PrintAtTest, DrawsOnTheDisplayNotInTheGraphBuffer) {
  Screen own;
  ASSERT_EQ(own.AllocBuffer(), 1);
  own.SelectTarget(1);
  own.Clear(3);
  PrintAt(5, 1, 66, "Title");
  for (int i = 0; i < kSurfaceBytes; ++i) ASSERT_EQ(own.graphBuffer[i], 3);
  EXPECT_GT(Lit(66).right, 0);
  // A later window copy covers it.
  own.SetWindow(0, 0, 320, 200);
  own.ShowWindow();
  EXPECT_EQ(Lit(66).right, -1);
}

}  // namespace
