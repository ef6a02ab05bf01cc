// The files a run writes: none takes the name of a file the program keeps
// in its folder, and no two name one file, however the name is spelled.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/host/options/PlatformOptions.h"
#include "platform/host/options/RunOutputs.h"
#include "support/ScratchDir.h"

namespace {

namespace fs = std::filesystem;

const char* const kFiles[] = {"skyrig.cfg", "skyrig.res", "*.POL", "*.FM", nullptr};

// The program keeps its files in "fly" and in "data".
struct Field {
  support::ScratchDir dir;
  Field() {
    fs::create_directory("fly");
    fs::create_directory("data");
    fs::create_directory("shots");
  }
  pc::RunOutputs outputs{{fs::absolute("fly"), fs::absolute("data")}, kFiles};
};

TEST(RunOutputsTest, TheProgramsOwnNamesAreKeptInItsFoldersOnly) {
  Field f;
  const std::string own = "is a name the program keeps for its own files (";
  const std::pair<std::string, std::string> cases[] = {
      {"fly/skyrig.cfg", own + "skyrig.cfg)"},
      {"fly/SKYRIG.RES", own + "skyrig.res)"},
      {"data/Skyrig.Res", own + "skyrig.res)"},
      {"./fly/../fly/trainer.pol", own + "*.POL)"},
      {"fly/ACRO.fm", own + "*.FM)"},
      {"fly/joycal.cfg", ""},
      {"fly/skyrig.cfg.png", ""},
      {"fly/shot.png", ""},
      {"shots/skyrig.cfg", ""},
      {"shots/trainer.pol", ""},
  };
  for (const auto& [path, problem] : cases) EXPECT_EQ(f.outputs.problem(path), problem) << path;
}

TEST(RunOutputsTest, TwoFilesOfTheRunUnderOneNameAreRefused) {
  const struct {
    std::string first, second;
    bool refused;
  } cases[] = {
      {"same.mkv", "same.mkv", true},  {"same.mkv", "./same.mkv", true},
      {"same.wav", "SAME.WAV", true},  {"shots/a.wav", "shots/../shots/A.wav", true},
      {"a.wav", "shots/a.wav", false}, {"a.wav", "a.mkv", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first + " / " + c.second);
    Field f;
    EXPECT_EQ(f.outputs.claim("--audio-out=" + c.first, c.first), "");
    const std::string problem = f.outputs.claim("--video-out=" + c.second, c.second);
    if (c.refused) {
      EXPECT_EQ(problem, "--video-out=" + c.second + ": is the file of --audio-out=" + c.first +
                             " as well; each output needs a file of its own");
      // A screenshot of that name is refused too; one of another is not.
      EXPECT_NE(f.outputs.problem(c.second), "");
    } else {
      EXPECT_EQ(problem, "");
    }
    EXPECT_EQ(f.outputs.problem("other.png"), "");
  }
}

// An output is written where its symlinks lead: a link to the program's
// setup is the setup, and two links to one file are one file.
TEST(RunOutputsTest, ASymlinkIsTheFileItLeadsTo) {
  Field f;
  std::ofstream("fly/skyrig.cfg") << "setup";
  fs::create_symlink("fly/skyrig.cfg", "setup.wav");
  fs::create_symlink("../fly/SKYRIG.CFG", "shots/upper.wav");
  fs::create_symlink("setup.wav", "chain.wav");
  fs::create_symlink("shots/free.wav", "free.wav");
  fs::create_symlink("free.wav", "again.wav");
  const std::string own = "is a name the program keeps for its own files (skyrig.cfg)";
  EXPECT_EQ(f.outputs.problem("setup.wav"), own);
  EXPECT_EQ(f.outputs.problem("chain.wav"), own);
  EXPECT_EQ(f.outputs.problem("shots/upper.wav"), own);
  EXPECT_EQ(f.outputs.claim("--audio-out=free.wav", "free.wav"), "");
  EXPECT_EQ(f.outputs.claim("--video-out=again.wav", "again.wav"),
            "--video-out=again.wav: is the file of --audio-out=free.wav as well; each output needs a file of its own");
  EXPECT_EQ(
      f.outputs.claim("--record=shots/FREE.wav", "shots/FREE.wav"),
      "--record=shots/FREE.wav: is the file of --audio-out=free.wav as well; each output needs a file of its own");
  EXPECT_EQ(f.outputs.problem("shots/other.wav"), "");
}

TEST(RunOutputsTest, TheInputScriptIsNoOutputsAndMayHaveAnyName) {
  Field f;
  EXPECT_EQ(f.outputs.claim("--input=fly/skyrig.cfg", "fly/skyrig.cfg", false), "");
  EXPECT_EQ(f.outputs.claim("--audio-out=fly/SKYRIG.CFG", "fly/SKYRIG.CFG"),
            "--audio-out=fly/SKYRIG.CFG: is a name the program keeps for its own files (skyrig.cfg)");
}

// The options' files: each written one takes the name its file has in
// another case; nothing is made or changed by the claims themselves.
TEST(RunOutputsTest, TheOptionsFilesReplaceANameInAnotherCase) {
  Field f;
  std::ofstream("FLIGHT.WAV") << "old";
  std::ofstream("Script.TXT") << "at 0 quit\n";
  pc::PlatformOptions options;
  options.input = "script.txt";
  options.audioOut = "flight.wav";
  options.videoOut = "flight.mkv";
  std::string error;
  ASSERT_TRUE(pc::ClaimOptionFiles(options, f.outputs, &error)) << error;
  EXPECT_EQ(options.audioOut, "FLIGHT.WAV");
  EXPECT_EQ(options.videoOut, "flight.mkv");
  EXPECT_EQ(options.input, "script.txt");  // read as the file services read it
  std::vector<std::string> names = f.dir.Entries();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"FLIGHT.WAV", "Script.TXT", "data", "fly", "shots"}));

  Field g;
  pc::PlatformOptions clash;
  clash.input = "s.txt";
  clash.record = "./S.TXT";
  EXPECT_FALSE(pc::ClaimOptionFiles(clash, g.outputs, &error));
  EXPECT_EQ(error, "--record=./S.TXT: is the file of --input=s.txt as well; each output needs a file of its own");
}

}  // namespace
