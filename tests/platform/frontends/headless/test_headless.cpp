// The headless run: scripted events arrive at their virtual times through
// the devices behind them, and the watchdog stops a run that would never end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/dos/MouseDriver.h"
#include "platform/dos/Ports.h"
#include "platform/frontends/headless/HeadlessFrontend.h"
#include "platform/host/options/PlatformOptions.h"
#include "platform/machine/Machine.h"
#include "platform/services/Console.h"
#include "support/FreshState.h"
#include "support/ScratchDir.h"

namespace {

// Runs scripted input through the headless frontend on virtual time, then checks how platform
// options are taken from a command line. A headless test hands a script to run(), which starts the
// frontend; calls such as pc::delay and pc::getch then move the clock, and events reach their
// devices as it passes their times. When the watchdog fires, the stop callback throws Stopped with
// the exit status and message, which unwinds out of a wait that would otherwise never return. The
// option tests need no machine: they build an argv, call TakePlatformOptions and look at what is
// left, what was set and what error was given.
struct Stopped : std::runtime_error {
  Stopped(int s, const std::string& why) : std::runtime_error(why), status(s) {}
  int status;
};

class HeadlessTest : public support::MachineTest {
 protected:
  // Parses the script, builds the frontend around its player and starts it. The watchdog limit
  // goes in as clocks: the default 5 seconds are 5 * 1193182 = 5965910.
  void run(const std::string& text, double watchdogSeconds = 5) {
    std::istringstream in(text);
    std::string error;
    auto script = pc::Script::Parse(in, "t", &error);
    ASSERT_TRUE(script) << error;
    frontend = std::make_unique<pc::HeadlessFrontend>(m(), std::make_unique<pc::ScriptPlayer>(m(), std::move(*script)),
                                                      static_cast<pc::Time>(watchdogSeconds * pc::kPitHz));
    // The callback must be in place before start(), as the tests rely on its throw to get control
    // back.
    frontend->setStop([this](int status) { throw Stopped(status, frontend->watchdogMessage()); });
    m().setFrontend(frontend.get());
    frontend->start();
  }
  // The machine is given a plain pointer to this object, so the fixture owns it for the length of
  // the test; tests also ask it whether the run failed.
  std::unique_ptr<pc::HeadlessFrontend> frontend;
};

TEST_F(HeadlessTest, KeysArriveAtTheirTimes) {
  run("at 100 key F1\nat 300 text Hi\n");
  // A function key takes two reads: 0 first, then its scan code, 59 for F1.
  EXPECT_EQ(pc::getch(), 0);
  EXPECT_GE(m().now(), pc::ClocksFromMilliseconds(100));
  EXPECT_EQ(pc::getch(), 59);
  EXPECT_EQ(pc::getch(), 'H');
  EXPECT_GE(m().now(), pc::ClocksFromMilliseconds(300));
  // The upper bound shows that the wait ended with the event itself, not at some later poll.
  EXPECT_LT(m().now(), pc::ClocksFromMilliseconds(302));
  EXPECT_EQ(pc::getch(), 'i');
}

TEST_F(HeadlessTest, DeviceEventsReachTheirDevices) {
  run("at 10 mouse 12 -4\nat 20 mouse 1 1\n");
  pc::delay(30);
  int dx = 0, dy = 0;
  pc::MouseMotion(&dx, &dy);
  // Motion adds up until it is read: 12 + 1 = 13 and -4 + 1 = -3.
  EXPECT_EQ(dx, 13);
  EXPECT_EQ(dy, -3);
}

TEST_F(HeadlessTest, JoystickButtonAndPpmEventsReachTheGamePortAndTheParallelPort) {
  run("at 10 joystick 2 -0.5\nat 10 button 3 down\nat 20 ppm 1500 1000 2000\nat 40 button 3 up\n"
      "at 50 ppm\n");
  // The delays stop between events, at about 15, 25, 45 and 65 ms, so each check sees the state
  // after one script time and before the next.
  pc::delay(15);
  EXPECT_DOUBLE_EQ(m().gamePort.axis(2), -0.5);
  EXPECT_TRUE(m().gamePort.button(3));
  EXPECT_FALSE(m().lpt.pulseTrainRunning());
  pc::delay(10);
  EXPECT_TRUE(m().lpt.pulseTrainRunning());
  pc::delay(20);
  EXPECT_FALSE(m().gamePort.button(3));
  pc::delay(20);
  // A ppm line without values ends the pulse train.
  EXPECT_FALSE(m().lpt.pulseTrainRunning());
}

TEST_F(HeadlessTest, AxesTheScriptMovesAreConnectedFromTheStart) {
  // Axes 0 and 1 are named (axis 1 only later), 2 and 3 are not: from the
  // first moment the one-shots of 0 and 1 time out on port 201h, centred
  // until their lines, while the two unconnected axes never do.
  run("at 100 joystick 0 -1.0\nat 200 joystick 1 1.0\n");
  // The write starts the one-shots, and an axis bit reads 1 until its one-shot runs out, so the
  // number of reads measures the stick's position. A result of 10000 is the cap and means the bit
  // never fell.
  auto oneShotReads = [&](int axis) {
    pc::outp(0x201, 0);
    int reads = 0;
    while ((pc::inp(0x201) & (1 << axis)) && reads < 10000) ++reads;
    return reads;
  };
  int centred = oneShotReads(0);
  EXPECT_GT(centred, 0);
  EXPECT_LT(centred, 10000);
  // Both axes are still centred, so their times agree to within two reads.
  EXPECT_NEAR(oneShotReads(1), centred, 2);
  EXPECT_EQ(oneShotReads(2), 10000);
  EXPECT_EQ(oneShotReads(3), 10000);
  pc::delay(250);
  // By 250 ms both lines have played: -1.0 makes the one-shot much shorter than centred, 1.0 much
  // longer.
  EXPECT_LT(oneShotReads(0), centred / 2);
  EXPECT_GT(oneShotReads(1), centred * 3 / 2);
}

TEST_F(HeadlessTest, QuitIsACloseRequestSeenAsEsc) {
  run("at 50 quit\n");
  // The request must not show before its time; the getch below carries the clock to 50 ms.
  EXPECT_FALSE(pc::CloseRequested());
  EXPECT_EQ(pc::getch(), 27);
  EXPECT_TRUE(pc::CloseRequested());
}

TEST_F(HeadlessTest, ScreenshotWritesWhatTheDisplayShows) {
  support::ScratchDir dir;
  run("at 10 screenshot headless_shot.png\n");
  pc::delay(20);
  std::FILE* f = std::fopen("headless_shot.png", "rb");
  ASSERT_NE(f, nullptr);
  unsigned char sig[8] = {};
  EXPECT_EQ(std::fread(sig, 1, 8, f), 8u);
  std::fclose(f);
  // A PNG file has the letters PNG from its second byte on.
  EXPECT_EQ(sig[1], 'P');
  EXPECT_FALSE(frontend->failed());
}

TEST_F(HeadlessTest, AScreenshotThatCannotBeWrittenMarksTheRunFailed) {
  // The name is held by a file that is not a screenshot: it stays as it is.
  support::ScratchDir dir;
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // run starts.
  std::ofstream("headless_taken.png") << "notes\n";
  run("at 10 screenshot headless_taken.png\n");
  pc::delay(20);
  EXPECT_TRUE(frontend->failed());
  std::ifstream in("headless_taken.png");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "notes\n");
}

TEST_F(HeadlessTest, WatchdogStopsAWaitForAKeyThatNeverComes) {
  // The limit runs on from the last scripted event: key at 100 ms plus 2 seconds gives the 2100 ms
  // expected in the message.
  run("at 100 key a\n", 2);
  EXPECT_EQ(pc::getch(), 'a');
  try {
    pc::getch();
    FAIL() << "getch returned";
  } catch (const Stopped& s) {
    EXPECT_EQ(s.status, pc::HeadlessFrontend::kWatchdogStatus);
    EXPECT_NE(std::string(s.what()).find("waits for a key"), std::string::npos) << s.what();
    EXPECT_NE(std::string(s.what()).find("2100 ms"), std::string::npos) << s.what();
  }
}

TEST_F(HeadlessTest, WatchdogStopsARunThatNeverEnds) {
  run("", 1);
  try {
    // Here the program keeps running instead of waiting for a key, and the watchdog must stop it
    // with a different message.
    for (;;) pc::delay(10);
  } catch (const Stopped& s) {
    EXPECT_EQ(s.status, pc::HeadlessFrontend::kWatchdogStatus);
    EXPECT_NE(std::string(s.what()).find("without ending"), std::string::npos) << s.what();
  }
  // Whole seconds: the stop came after 1 second and before 2.
  EXPECT_EQ(m().now() / pc::kPitHz, 1u);
}

TEST(PlatformOptionsTest, PlatformOptionsAreTakenOutOfTheCommandLine) {
  char a0[] = "skyrig", a1[] = "--headless", a2[] = "-q", a3[] = "--input=run.txt", a4[] = "CUB",
       a5[] = "--audio-out=o.wav", a6[] = "--ppm=off", a7[] = "--scale=3", a8[] = "--fullscreen",
       a9[] = "--watchdog=2.5", a10[] = "--opl=fast";
  // The parser shortens this array in place: of 11 arguments the 8 platform options go, while the
  // program name, -q and CUB close up in order with a null pointer after them.
  char* argv[] = {a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, nullptr};
  int argc = 11;
  pc::PlatformOptions o;
  std::string error;
  ASSERT_TRUE(pc::TakePlatformOptions(argc, argv, o, &error)) << error;
  ASSERT_EQ(argc, 3);
  EXPECT_STREQ(argv[1], "-q");
  EXPECT_STREQ(argv[2], "CUB");
  EXPECT_EQ(argv[3], nullptr);
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.input, "run.txt");
  EXPECT_EQ(o.audioOut, "o.wav");
  EXPECT_EQ(o.ppm, "off");
  EXPECT_EQ(o.scale, 3);
  EXPECT_TRUE(o.fullscreen);
  EXPECT_DOUBLE_EQ(o.watchdogSeconds, 2.5);
  EXPECT_EQ(o.opl, "fast");
  EXPECT_EQ(pc::PlatformOptions{}.opl, "nuked");
}

TEST(PlatformOptionsTest, BadOptionsAreNamed) {
  // Each pair holds an argument and the start of the error it must give. The escape character in
  // one of them must come back spelt out as text, so that printing the message cannot send a
  // control sequence to the terminal. 640x480 is well formed and fails only for want of
  // --video-out.
  const char* bad[][2] = {{"--colour", "unknown platform option --colour"},
                          {"--ppm=serial", "--ppm must be audio, gamepad or off"},
                          {"--scale=0", "--scale must be 1 to 16"},
                          {"--opl=mame", "--opl must be nuked or fast"},
                          {"--input=", "--input needs a file name"},
                          {"--watchdog=-1", "--watchdog must be seconds, more than 0 and at most 86400 (a day)"},
                          {"--watchdog=86401", "--watchdog must be seconds, more than 0 and at most 86400 (a day)"},
                          {"--video-out=", "--video-out needs a file name"},
                          {"--video-out=run.avi", "--video-out=run.avi: the kind of video follows the name"},
                          {"--video-size=960", "--video-size must be WIDTHxHEIGHT"},
                          {"--video-size=640x480", "--video-size is the size of a video: it needs --video-out=FILE"},
                          {"--\x1b[2J", "unknown platform option --\\x1b[2J"},
                          {"--headless=yes", "--headless takes no value"},
                          {"--input", "--input needs a file name"},
                          {"--help=all", "--help takes no value"}};
  for (auto& b : bad) {
    // argv needs writable characters, so the literal is copied into a string first.
    std::string arg = b[0];
    char a0[] = "p";
    char* argv[] = {a0, arg.data(), nullptr};
    int argc = 2;
    pc::PlatformOptions o;
    std::string error;
    EXPECT_FALSE(pc::TakePlatformOptions(argc, argv, o, &error)) << b[0];
    // rfind with position 0 matches at the start only, so a message may go on after the expected
    // text.
    EXPECT_EQ(error.rfind(b[1], 0), 0u) << error;
    // A refused option is still taken out of the arguments.
    EXPECT_EQ(argc, 1);
  }
}

// The spellings of --help's option lines: "--input=FILE" of
// "  --input=FILE      scripted input ...".
std::vector<std::string> HelpSpellings(const std::string& help) {
  // For "  --input=FILE      scripted" the search from index 2 finds the space at 14, and the 12
  // characters from index 2 are the spelling. Lines without two spaces and two dashes at the front
  // are skipped.
  std::vector<std::string> spellings;
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("  --", 0) == 0) spellings.push_back(line.substr(2, line.find(' ', 2) - 2));
  return spellings;
}

// Without "=" find gives npos, and substr then returns the whole spelling.
std::string NameOf(const std::string& spelling) { return spelling.substr(0, spelling.find('=')); }

TEST(PlatformOptionsTest, HelpListsEveryOptionTheParserTakesOnALineOfItsOwn) {
  const std::string help = pc::PlatformOptionsHelp("prog");
  EXPECT_EQ(help.rfind("Usage: prog ", 0), 0u) << help;
  const std::vector<std::string> spellings = HelpSpellings(help);
  // The options other tests and scripts rely on are there.
  for (const char* name : {"--headless", "--input", "--audio-out", "--ppm", "--fullscreen", "--scale", "--help"})
    EXPECT_NE(std::find_if(spellings.begin(), spellings.end(), [&](const std::string& s) { return NameOf(s) == name; }),
              spellings.end())
        << name;
  // Each one listed is one the parser knows, as spelt: a switch alone, a
  // valued one with "=" (whatever it then says of the value).
  for (const std::string& spelling : spellings) {
    SCOPED_TRACE(spelling);
    // A spelling such as --input=FILE is tried as --input=x, a switch as it stands.
    std::string arg = NameOf(spelling) + (spelling.find('=') != std::string::npos ? "=x" : "");
    char a0[] = "p";
    char* argv[] = {a0, arg.data(), nullptr};
    int argc = 2;
    pc::PlatformOptions o;
    std::string error;
    // The result is ignored because x may be a bad value; just the two errors below would show
    // that help and parser disagree.
    pc::TakePlatformOptions(argc, argv, o, &error);
    EXPECT_EQ(error.find("unknown platform option"), std::string::npos) << error;
    EXPECT_EQ(error.find("takes no value"), std::string::npos) << error;
    EXPECT_EQ(argc, 1);
  }
  // Every line fits a terminal of 80 columns.
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
}

TEST(PlatformOptionsTest, HelpIsAskedForAmongOtherArguments) {
  char a0[] = "skyrig", a1[] = "-q", a2[] = "--help", a3[] = "--colour", a4[] = "CUB";
  char* argv[] = {a0, a1, a2, a3, a4, nullptr};
  int argc = 5;
  pc::PlatformOptions o;
  std::string error;
  // The result is false here as it is for an error, so o.help is what tells a request for help.
  EXPECT_FALSE(pc::TakePlatformOptions(argc, argv, o, &error));
  EXPECT_TRUE(o.help) << "an unknown option beside it does not hide it";
  EXPECT_FALSE(pc::PlatformOptions{}.help);
}

// The options the documentation's table names are those --help lists.
TEST(PlatformOptionsTest, TheDocumentationNamesTheOptionsHelpLists) {
  // The macro has to be a string literal, since it is joined to the path at compile time.
  std::ifstream in(SKYRIG_TEST_DATA "/../../../../docs/platform-options.md");
  ASSERT_TRUE(in) << "docs/platform-options.md";
  std::set<std::string> documented;
  bool inTable = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("| option |", 0) == 0) inTable = true;
    if (!inTable) continue;
    // The table ends at the first line that does not begin with a bar; later tables are not read.
    if (line.empty() || line[0] != '|') break;
    // Just the first cell is searched, so options mentioned in a description do not count.
    const std::string first = line.substr(0, line.find('|', 1));
    // The name follows a backtick and stops at the first character outside a-z and the dash, so
    // `--input=FILE` gives --input. The heading's separator row gives no match.
    const std::regex option("`(--[a-z-]+)");
    for (std::sregex_iterator it(first.begin(), first.end(), option), end; it != end; ++it) documented.insert((*it)[1]);
  }
  std::set<std::string> listed;
  for (const std::string& spelling : HelpSpellings(pc::PlatformOptionsHelp("p"))) listed.insert(NameOf(spelling));
  // Comparing sets ignores order and repeats, and fails on an option missing from either side.
  EXPECT_EQ(documented, listed);
}

}  // namespace
