// A recording's start (its arguments, environment and files) written by
// the recorder and read back byte for byte whatever the bytes, the lines
// of a start where one is wrong, the line that says how a replay's start
// differs, the files served from a folder of their own; and a recording
// larger than a script read whole, played from its file.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/dos/Files.h"
#include "platform/host/options/RunStart.h"
#include "platform/host/script/InputRecorder.h"
#include "platform/host/script/Script.h"
#include "support/ScratchDir.h"
#include "support/TextFile.h"

namespace {

std::optional<pc::Script> Parse(const std::string& text, std::string* error) {
  std::istringstream in(text);
  return pc::Script::Parse(in, "rec.txt", error);
}

TEST(RecordingStartTest, ArgumentsValuesAndFilesReadBackByteForByte) {
  std::string every;
  for (int c = 0; c < 256; ++c) every += static_cast<char>(c);
  pc::ScriptStart start;
  start.known = true;
  start.arguments = {"-q", "", "two words", "line\nat 5 quit", "#not a comment", "\"quoted\\\"", every};
  start.environment = {{"SKYRIG_WIND", "6,90,3"}, {"UNSET_ONE", std::nullopt}, {"EMPTY", ""}};
  start.files = {{"skyrig.cfg", every}, {"joycal.cfg", std::nullopt}, {"empty.cfg", ""}};
  const std::string lines = pc::StartLines(start);
  // One line each, whatever an argument held.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 7) << lines;
  std::string error;
  auto script = Parse("at 0.0000 recording\n" + lines + "at 5 key a\n", &error);
  ASSERT_TRUE(script) << error;
  EXPECT_TRUE(script->start().known);
  EXPECT_EQ(script->start().arguments, start.arguments);
  EXPECT_EQ(script->start().environment, start.environment);
  EXPECT_EQ(script->start().files, start.files);
  // The start lines are no events the program gets: the key is the last.
  EXPECT_EQ(script->events().back().kind, pc::ScriptEvent::Kind::Key);
  // A recording made before recordings held their start has none.
  EXPECT_FALSE(Parse("at 0 recording\nat 5 key a\n", &error)->start().known);
  // No arguments is a start too.
  auto none = Parse("at 0 recording\nat 0 arguments\n", &error);
  ASSERT_TRUE(none) << error;
  EXPECT_TRUE(none->start().known);
  EXPECT_TRUE(none->start().arguments.empty());
}

TEST(RecordingStartTest, AWrongStartLineNamesItsProblem) {
  const struct {
    const char* text;  // after "at 0 recording"
    const char* says;
  } cases[] = {
      {"at 0 arguments -q", "argument 1 must be a quoted word"},
      {"at 0 arguments \"a\" \"b", "argument 2 must be a quoted word"},
      {"at 0 arguments \"a\"b\"", "argument 1 must be a quoted word"},
      {"at 0 arguments \"\\x4\"", "argument 1 must be a quoted word"},
      {"at 0 arguments \"\\y41\"", "argument 1 must be a quoted word"},
      {"at 0 arguments\nat 0 arguments", "one \"arguments\" line"},
      {"at 0 environment SKYRIG_WIND", "takes 2 arguments"},
      {"at 0 environment SKY-WIND \"1\"", "no variable name"},
      {"at 0 environment SKYRIG_WIND 6,90,3", "must be a quoted word, or \"unset\""},
      {"at 0 environment A unset\nat 0 environment A \"1\"", "names variable A twice"},
      {"at 0 file ../skyrig.cfg absent", "plain file name"},
      {"at 0 file skyrig.cfg missing", "must be a quoted word, or \"absent\""},
      {"at 0 file skyrig.cfg absent\nat 0 file SKYRIG.CFG \"\"", "names file SKYRIG.CFG twice"},
      {"at 1 arguments", "belongs at time 0"},
      {"at 0 key a\nat 0 arguments", "right after \"at 0 recording\""},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(Parse(std::string("at 0 recording\n") + c.text + "\n", &error)) << c.text;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.text << " -> " << error;
  }
  std::string error;
  EXPECT_FALSE(Parse("at 0 arguments \"-q\"\n", &error)) << "a written script has no start";
  EXPECT_NE(error.find("right after \"at 0 recording\""), std::string::npos) << error;
}

TEST(RecordingStartTest, TheReplaySaysInOneLineWhatTheRecordingsStartSupplied) {
  pc::ScriptStart recorded, own;
  recorded.arguments = {"-q"};
  recorded.environment = {{"SKYRIG_WIND", "6,90,3"}, {"OTHER", std::nullopt}};
  recorded.files = {{"skyrig.cfg", "a"}, {"joycal.cfg", std::nullopt}, {"third.cfg", "c"}};
  own.environment = {{"SKYRIG_WIND", std::nullopt}, {"OTHER", "\x1b[2J"}};
  own.files = {{"skyrig.cfg", "b"}, {"joycal.cfg", "j"}, {"third.cfg", std::nullopt}};
  EXPECT_EQ(pc::StartDifferences(recorded, own),
            "replay: flying with the recording's start: arguments -q (given: none), SKYRIG_WIND=6,90,3 (not set "
            "here), OTHER unset (here: \\x1b[2J), skyrig.cfg (differs), joycal.cfg absent (there is one here), "
            "third.cfg (none here)");
  EXPECT_EQ(pc::StartDifferences(recorded, recorded), "");
}

TEST(RecordingStartTest, TheRecordedFilesAreServedFromAFolderOfTheirOwnUntilTheEnd) {
  support::ScratchDir scratch;
  std::ofstream("skyrig.cfg") << "the user's own";
  std::ofstream("joycal.cfg") << "the user's calibration";
  std::filesystem::create_directory("tmp");
  setenv("TMPDIR", (std::filesystem::current_path() / "tmp").c_str(), 1);
  setenv("RECORDING_START_TEST", "here", 1);
  pc::ScriptStart recorded;
  recorded.known = true;
  recorded.arguments = {"-q", "x"};
  recorded.environment = {{"RECORDING_START_TEST", std::nullopt}};
  recorded.files = {{"skyrig.cfg", "recorded"}, {"joycal.cfg", std::nullopt}};
  {
    pc::ReplayStart replay;
    std::string error;
    ASSERT_TRUE(replay.begin(recorded, &error)) << error;
    EXPECT_EQ(std::getenv("RECORDING_START_TEST"), nullptr);
    char** argv = replay.argv("skyrig");
    ASSERT_EQ(replay.argc(), 3);
    EXPECT_STREQ(argv[0], "skyrig");
    EXPECT_STREQ(argv[2], "x");
    EXPECT_EQ(argv[3], nullptr);
    // Read as the program reads them, in any case of the name; the absent
    // one is not there; a save stays in the private folder.
    EXPECT_EQ(support::ReadText(pc::HostPath("SKYRIG.CFG")), "recorded");
    EXPECT_EQ(pc::CaptureStart({}, {}, {"skyrig.cfg", "joycal.cfg"}).files, recorded.files);
    std::ofstream(pc::HostPath("skyrig.cfg", pc::FileUse::Replace)) << "saved";
    EXPECT_EQ(support::ReadText(pc::HostPath("skyrig.cfg")), "saved");
  }
  unsetenv("TMPDIR");
  unsetenv("RECORDING_START_TEST");
  EXPECT_EQ(support::ReadText("skyrig.cfg"), "the user's own");
  EXPECT_EQ(support::ReadText(pc::HostPath("joycal.cfg")), "the user's calibration");
  EXPECT_TRUE(std::filesystem::is_empty("tmp"));
}

TEST(RecordingStartTest, ARecordingLargerThanAScriptReadWholePlaysFromItsFile) {
  support::ScratchDir scratch;
  // Some 17 MB: lines of catch-ups after "then", as a long flight writes
  // them, and keys, the bulk of it in comments (cheap to check: the test
  // is of the size).
  std::string catchups = " then";
  for (int i = 0; i < 128; ++i) catchups += " 11,-3";
  const std::string padding = "# " + std::string(65536, 'x') + "\n";
  std::size_t bytes = 0;
  int keys = 0;
  {
    std::ofstream out("long.txt");
    out << "# made by the recorder\nat 0.0000 recording\nat 0.0000 arguments \"-q\"\n";
    for (int ms = 200; bytes <= pc::Script::kMaxScriptBytes + 4096; ms += 200) {
      const std::string line = "at " + std::to_string(ms) + " catchup " + std::to_string(ms) + ".5" + catchups + "\n";
      out << line << padding << "at " << ms + 1 << " key a\n";
      bytes += line.size() + padding.size();
      ++keys;
    }
    out << "at 99999999 key Esc\n";
  }
  std::string error;
  auto script = pc::Script::Load("long.txt", &error);
  ASSERT_TRUE(script) << error;
  EXPECT_TRUE(script->recorded());
  EXPECT_EQ(script->start().arguments, std::vector<std::string>{"-q"});
  EXPECT_EQ(script->lastMs(), 99999999u);
  // Read as it plays, event after event, to the last.
  pc::Script::Reader reader(*script);
  int read = 0, keysRead = 0;
  pc::ScriptEvent e, last;
  while (reader.next(e)) {
    ++read;
    keysRead += e.kind == pc::ScriptEvent::Kind::Key;
    last = e;
  }
  EXPECT_EQ(static_cast<std::size_t>(read), script->size());
  EXPECT_EQ(keysRead, keys + 1);
  EXPECT_EQ(last.atMs, 99999999u);
  // A script as large that is no recording is refused as before.
  {
    std::ofstream out("written.txt");
    out << "at 1 key a\n" << std::string(pc::Script::kMaxScriptBytes, '#') << "\n";
  }
  EXPECT_FALSE(pc::Script::Load("written.txt", &error));
  EXPECT_NE(error.find("is larger than 16 MB"), std::string::npos) << error;
  EXPECT_NE(error.find("only a recording"), std::string::npos) << error;
  // And a bad line deep in a large recording is found before it plays.
  { std::ofstream("long.txt", std::ios::app) << "at 99999999 key Nope\n"; }
  EXPECT_FALSE(pc::Script::Load("long.txt", &error));
  EXPECT_NE(error.find("unknown key \"Nope\""), std::string::npos) << error;
}

}  // namespace
