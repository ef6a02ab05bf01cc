// Where the DOS folder lives: the folder a run starts in from the build
// tree, the user's folder over the installed data when installed, --dir
// for another, and a clear refusal when an installed program has no data
// or no user folder can be named.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/host/options/Folders.h"
#include "support/ScratchDir.h"

namespace {

namespace fs = std::filesystem;

// Each row is one place to run from with its --dir, HOME and XDG_DATA_HOME; the choice must match
// in success, user folder and data folder.
TEST(FoldersTest, EachPlaceAProgramCanRunFromGetsItsLayers) {
  const support::ScratchDir scratch;
  const fs::path root = fs::current_path();
  fs::create_directories(root / "build/fly");
  // An archive beside the program is what sets the build tree apart here; neither games folder
  // below gets one.
  std::ofstream(root / "build/fly/skyrig.res") << "archive";
  fs::create_directories(root / "usr/games");
  fs::create_directories(root / "usr/share/games/skyrig");
  // Has no share folder next to it, so "../share/games/skyrig" from here leads to nothing and the
  // choice must fail.
  fs::create_directories(root / "lonely/games");
  const std::string data = (root / "usr/share/games/skyrig").string();
  const struct {
    const char* what;
    std::string program, dir, home, xdg;
    bool ok;
    // Compared only when ok is true; the plain build tree expects both empty, while --dir there
    // makes the program's folder the data.
    std::string user, data;
  } cases[] = {
      {"the build tree", (root / "build/fly").string(), "", "/h", "", true, "", ""},
      {"the build tree with --dir", (root / "build/fly").string(), "/s", "/h", "", true, "/s",
       (root / "build/fly").string()},
      {"installed", (root / "usr/games").string(), "", "/h", "", true, "/h/.local/share/skyrig", data},
      {"installed with XDG_DATA_HOME", (root / "usr/games").string(), "", "/h", "/x", true, "/x/skyrig", data},
      {"a relative XDG_DATA_HOME is ignored", (root / "usr/games").string(), "", "/h", "x", true,
       "/h/.local/share/skyrig", data},
      {"installed with --dir", (root / "usr/games").string(), "/s", "/h", "/x", true, "/s", data},
      {"installed without HOME", (root / "usr/games").string(), "", "", "", false, "", ""},
      {"installed without its data", (root / "lonely/games").string(), "", "/h", "", false, "", ""},
  };
  for (const auto& c : cases) {
    pc::FolderInputs in;
    in.programFolder = c.program;
    // Taken from the program's folder: usr/games/../share/games/skyrig is usr/share/games/skyrig.
    in.dataFromProgram = "../share/games/skyrig";
    in.dirOption = c.dir;
    in.home = c.home;
    in.xdgDataHome = c.xdg;
    pc::Folders out;
    std::string error;
    EXPECT_EQ(pc::ChooseFolders(in, out, &error), c.ok) << c.what << ": " << error;
    // A refusal must give a reason, and its folders are not looked at.
    if (!c.ok) {
      EXPECT_FALSE(error.empty()) << c.what;
      continue;
    }
    EXPECT_EQ(out.user, c.user) << c.what;
    // Normalised on both sides, so a path still holding ".." equals its short form.
    EXPECT_EQ(fs::path(out.data).lexically_normal(), fs::path(c.data).lexically_normal()) << c.what;
  }
  // The table asks only for some message; this repeats its last row to pin the wording.
  pc::FolderInputs lonely;
  lonely.programFolder = (root / "lonely/games").string();
  lonely.dataFromProgram = "../share/games/skyrig";
  lonely.home = "/h";
  pc::Folders out;
  std::string error;
  ASSERT_FALSE(pc::ChooseFolders(lonely, out, &error));
  EXPECT_NE(error.find("the game data are missing: no folder"), std::string::npos) << error;
}

}  // namespace
