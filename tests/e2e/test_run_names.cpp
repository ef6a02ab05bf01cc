// The names a run writes, end to end: a screenshot or an output named like
// one of the program's own files, in any case, or like another file of the
// same run is refused at start with one line and status 2, and every file
// of the folder stays as it was; an output named like a file in another
// case replaces that file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "SkyrigRun.h"
#include "support/TextFile.h"

namespace {

namespace fs = std::filesystem;
const auto& Text = support::ReadText;

// Every file of the folder with its bytes, but for what the harness itself
// writes (the script and standard error).
std::map<std::string, std::string> Listing(const support::FlyingField& field) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(field.dir())) {
    const std::string name = e.path().filename().string();
    if (name != "flight.txt" && name != "stderr.txt") files[name] = Text(e.path().string());
  }
  return files;
}

struct NameCase {
  const char* what;
  std::function<void(const support::FlyingField&)> prepare;
  std::string args;
  std::string shot;  // the script's screenshot, if any
  std::string message;
};

const std::string kOwn = "is a name the program keeps for its own files (";
const std::string kTwice = " as well; each output needs a file of its own";

// The program's files in capitals, as a DOS folder would have them.
void InCapitals(const support::FlyingField& f) {
  fs::rename(f.path("skyrig.res"), f.path("SKYRIG.RES"));
  fs::rename(f.path("skyrig.cfg"), f.path("SKYRIG.CFG"));
}
void AsItIs(const support::FlyingField&) {}

TEST(RunNames, ANameOfTheProgramsOrOfAnotherOutputIsRefusedAtStartAndNothingChanges) {
  const std::string longName(300, 'a');
  const std::vector<NameCase> cases = {
      {"the archive, in another case", InCapitals, "-q", "skyrig.res",
       "flight.txt:1: screenshot skyrig.res: " + kOwn + "skyrig.res)"},
      {"the setup, in another case", InCapitals, "-q", "skyrig.cfg",
       "flight.txt:1: screenshot skyrig.cfg: " + kOwn + "skyrig.cfg)"},
      {"the calibration, not there yet", AsItIs, "-q", "JOYCAL.CFG",
       "flight.txt:1: screenshot JOYCAL.CFG: " + kOwn + "joycal.cfg)"},
      {"a model", AsItIs, "-q", "trainer.pol", "flight.txt:1: screenshot trainer.pol: " + kOwn + "*.POL)"},
      {"a flight model", AsItIs, "-q", "glider.fm", "flight.txt:1: screenshot glider.fm: " + kOwn + "*.FM)"},
      {"the WAV over the setup", AsItIs, "-q --audio-out=./SKYRIG.CFG", "",
       "--audio-out=./skyrig.cfg: " + kOwn + "skyrig.cfg)"},
      {"the video and the WAV", AsItIs, "-q --video-out=same.mkv --audio-out=same.mkv", "",
       "--video-out=same.mkv: is the file of --audio-out=same.mkv" + kTwice},
      {"the WAV and a screenshot", AsItIs, "-q --audio-out=same.png", "same.png",
       "flight.txt:1: screenshot same.png: is the file of --audio-out=same.png" + kTwice},
      {"a screenshot and the WAV", AsItIs, "-q --audio-out=./Same.png", "same.PNG",
       "flight.txt:1: screenshot same.PNG: is the file of --audio-out=./Same.png" + kTwice},
      {"the WAV over the script", AsItIs, "-q --audio-out=FLIGHT.TXT", "",
       "--audio-out=flight.txt: is the file of --input=flight.txt" + kTwice},
      {"control characters", AsItIs, "-q", "a\x1b[2J\x07.png",
       "flight.txt:1: screenshot a\\x1b[2J\\x07.png: has a control character"},
      {"a name too long", AsItIs, "-q", longName + ".png",
       "flight.txt:1: screenshot " + longName.substr(0, 200) +
           "...: is longer than 255 bytes, the most a file name "
           "may have"},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.what);
    support::FlyingField field;
    c.prepare(field);
    std::ofstream(field.path("same.mkv")) << "an older video";
    const auto before = Listing(field);
    std::string script = "at 300 key Esc\n";
    if (!c.shot.empty()) script = "at 200 screenshot " + c.shot + "\n" + script;
    const e2e::Run run = e2e::RunSkyrig(field, c.args, script);
    const std::string err = Text(field.path("stderr.txt"));
    EXPECT_EQ(run.status, 2) << err;
    EXPECT_EQ(err, c.message + "\n");
    EXPECT_EQ(run.out, "") << "refused before the program starts";
    EXPECT_EQ(Listing(field), before) << "every file as it was";
  }
}

TEST(RunNames, AnOutputNamedLikeAFileInAnotherCaseReplacesIt) {
  support::FlyingField field;
  std::ofstream(field.path("FLIGHT.WAV")) << "an older flight";
  auto before = Listing(field);
  const e2e::Run run = e2e::RunSkyrig(field, "-q --audio-out=flight.wav", "at 300 key Esc\n");
  ASSERT_EQ(run.status, 0) << Text(field.path("stderr.txt"));
  auto after = Listing(field);
  ASSERT_EQ(after.count("flight.wav"), 0u) << "no second file";
  EXPECT_EQ(after["FLIGHT.WAV"].compare(0, 4, "RIFF"), 0);
  after.erase("FLIGHT.WAV");
  before.erase("FLIGHT.WAV");
  EXPECT_EQ(after, before);
}

}  // namespace
