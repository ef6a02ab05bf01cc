// A flight recorded in the real window and played back headless: under a
// virtual X server, keys typed into the window (xdotool) and a trainer
// signal on the line input (SDL's disk audio driver) fly skyrig in its
// "RC-Radio + Keyboard" mode with --record; the recording, played back
// headless twice, gives the live run's sound byte for byte, its farewell
// and tour statistics, and the screenshot the window's PrtSc key took, from
// a recording of well under a kilobyte a second. A
// window flight ended by SIGTERM or SIGINT ends as a closed window does,
// its recording complete and a recording that was there kept until then.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "../SkyrigRun.h"
#include "platform/dos/Files.h"
#include "support/FlyFolder.h"
#include "support/LineIn.h"
#include "support/SetupFixture.h"
#include "support/Spawned.h"
#include "support/TextFile.h"
#include "support/Xvfb.h"

namespace {

struct Flight {
  const char* program;             // in the ready-to-fly folder
  const char* args;                // besides --record and --audio-out
  const char* env;                 // the environment of the flight ("NAME=value ..."), its replays' too
  std::vector<const char*> files;  // what a replay's folder needs
  std::vector<const char*> keys;   // typed into the window, a second apart; "Print" takes the screenshot
  // A third replay is given none of args, env and the files of the start
  // (skyrig.cfg): it flies the same, and says this on standard error
  // (nothing, when empty).
  const char* bareSays;
};

// Flies `f` in the window with --record, then plays the recording back
// headless twice, each replay in a folder of its own, and once more given
// none of the flight's arguments, environment and setup; returns the
// recording, with failures reported on the way.
std::string RecordAndReplay(const std::string& dir, const std::string& display, const Flight& f) {
  const std::string env = "DISPLAY=" + display + " XAUTHORITY=/dev/null ";
  const std::string live = "cd '" + dir + "' && ( " + env +
                           "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILEIN=line-in.raw SDL_DISKAUDIOFILE=/dev/null " + f.env +
                           " ./" + f.program + " " + f.args +
                           " --record=rec.txt --audio-out=live.wav >live.out 2>live.err;"
                           " echo $? >live.rc.tmp; mv live.rc.tmp live.rc ) &";
  EXPECT_EQ(std::system(live.c_str()), 0);
  const std::string find =
      env + "timeout 30 xdotool search --sync --name '^" + f.program + "$' >'" + dir + "/window.id'";
  EXPECT_EQ(std::system(find.c_str()), 0) << "the window did not open";
  const std::string ids = support::ReadText(dir + "/window.id");
  const std::string window = ids.substr(0, ids.find('\n'));
  for (const char* name : f.keys) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    const std::string command = env + "xdotool key --window " + window + " " + name;
    EXPECT_EQ(std::system(command.c_str()), 0) << name;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!support::Exists(dir + "/live.rc") && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  if (!support::Exists(dir + "/live.rc")) {
    ADD_FAILURE() << "the live run did not end after its last key";
    return {};
  }
  EXPECT_EQ(std::stoi(support::ReadText(dir + "/live.rc")), 0) << support::ReadText(dir + "/live.err");

  const std::string liveWav = support::ReadText(dir + "/live.wav");
  EXPECT_GT(liveWav.size(), 44u);
  const e2e::Rgb liveShot = e2e::ReadPng(dir + "/skyrig-shot0001.png");
  EXPECT_GT(liveShot.width, 0) << "the live run's screenshot";
  for (const std::string name : {"one", "two", "bare"}) {
    const bool bare = name == "bare";
    const std::string folder = dir + "/" + name;
    std::string links;
    for (const char* file : f.files)
      if (!bare || std::string(file) != "skyrig.cfg") links += std::string(" && ln -s ../") + file + " .";
    const std::string command = "mkdir '" + folder + "' && cd '" + folder + "'" + links + " && env -u SKYRIG_WIND " +
                                (bare ? "" : f.env) + " ../" + f.program + " " + (bare ? "" : f.args) +
                                " --headless --input=../rec.txt --audio-out=replay.wav >replay.out 2>replay.err";
    const int raw = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << support::ReadText(folder + "/replay.err");
    const std::string said = support::ReadText(folder + "/replay.err");
    EXPECT_EQ(said.find("no longer follows"), std::string::npos) << said;
    // The recording's start: said once, when the replay's own differs.
    const std::string line = std::string(f.bareSays) + "\n";
    if (bare && *f.bareSays) {
      EXPECT_EQ(said.find(line), 0u) << said;
    }
    EXPECT_EQ(said.find("flying with the recording's start", bare ? line.size() : 0), std::string::npos) << said;
    EXPECT_TRUE(support::ReadText(folder + "/replay.wav") == liveWav)
        << name << ": the sound differs from the live run's";
    EXPECT_EQ(support::ReadText(folder + "/replay.out"), support::ReadText(dir + "/live.out")) << name;
    const e2e::Rgb shot = e2e::ReadPng(folder + "/skyrig-shot0001.png");
    EXPECT_EQ(shot.width, liveShot.width) << name;
    EXPECT_TRUE(shot.px == liveShot.px) << name << ": the screenshot differs from the live run's";
  }
  return support::ReadText(dir + "/rec.txt");
}

class RecordReplay : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!support::OnPath("Xvfb") || !support::OnPath("xdotool")) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    ASSERT_TRUE(x_.start()) << "Xvfb did not start";
  }
  support::Xvfb x_;
};

TEST_F(RecordReplay, AKeyboardFlightPlaysBackToTheSameSoundTextAndScreenshot) {
  const support::FlyFolder fly(SKYRIG_FLY_DIR);
  ASSERT_TRUE(support::WriteSetupFile(fly.dir(), support::kKeyboardOnly, support::kSoundFmChoice));
  // Full throttle, the nose up twice, the picture, the end.
  // With -q, a wind and a setup of its own: a replay given none of them
  // flies the same flight.
  const Flight flight{"skyrig",
                      "-q",
                      "SKYRIG_WIND=6,90,3",
                      {"skyrig.res", "TRAINER.POL", "TRAINER.FM", "skyrig.cfg"},
                      {"F4", "Down", "Down", "Print", "Escape"},
                      "replay: flying with the recording's start: arguments -q (given: none), SKYRIG_WIND=6,90,3 (not "
                      "set here), skyrig.cfg (none here)"};
  const std::string recording = RecordAndReplay(fly.dir(), x_.display(), flight);
  EXPECT_EQ(recording.rfind("# ", 0), 0u) << recording;
  EXPECT_NE(
      recording.find("\nat 0.0000 recording\nat 0.0000 arguments \"-q\"\n"
                     "at 0.0000 environment SKYRIG_WIND \"6,90,3\"\nat 0.0000 environment SKYRIG_RX_OFFSET unset\n"
                     "at 0.0000 file skyrig.cfg \"\\xde\\xad"),
      std::string::npos)
      << recording;
  EXPECT_NE(recording.find("\nat 0.0000 file joycal.cfg absent\n"), std::string::npos) << recording;
  EXPECT_NE(recording.find(" key F4\n"), std::string::npos) << recording;
  EXPECT_EQ(support::Occurrences(recording, " key Down\n"), 2) << recording;
  EXPECT_NE(recording.find(" screenshot skyrig-shot0001.png\n"), std::string::npos) << recording;
  EXPECT_NE(recording.find(" key Esc\n"), std::string::npos) << recording;
  // The clock's catch-ups, about one a frame, are words after "then" of a
  // line a second or so, not a line each: the flight takes well under a
  // kilobyte a second where a line a catch-up took some three (the replays
  // above followed them to the same sound).
  const std::size_t last = recording.rfind("\nat ");
  ASSERT_NE(last, std::string::npos) << recording;
  const double seconds = std::atof(recording.c_str() + last + 4) / 1000.0;
  ASSERT_GT(seconds, 4.0) << recording;
  EXPECT_NE(recording.find(" then "), std::string::npos) << recording;
  EXPECT_LT(static_cast<double>(recording.size()) / seconds, 1000.0) << recording;
  EXPECT_LT(support::Occurrences(recording, " catchup "), 3 * static_cast<int>(seconds) + 5) << recording;
}

TEST_F(RecordReplay, TransmitterPulsesFromTheLineInputPlayBackAndStayCompact) {
  const support::FlyFolder fly(SKYRIG_FLY_DIR);
  support::WriteTrainerLineIn(fly.path("line-in.raw"), 12.0, {1170, 1975, 1760, 955, 2176, 1338, 1928, 1492});
  // TEST: the offset up once, the picture of the dots, then any other key.
  const Flight flight{"txtest", "--ppm=audio", "", {}, {"Up", "Print", "Escape"}, ""};
  const std::string recording = RecordAndReplay(fly.dir(), x_.display(), flight);
  // Every frame of pulses is there, about 44 a second: a live line input's
  // frames differ by a clock or two from one to the next, so after a line's
  // first frame (and its repeats, for identical ones) each is a word after
  // "then", a few bytes where a line of its own took some 70.
  const int lines = support::Occurrences(recording, " pulses ");
  int frames = lines;
  for (std::size_t at = recording.find(" repeat "); at != std::string::npos; at = recording.find(" repeat ", at + 1))
    frames += std::atoi(recording.c_str() + at + 8);
  int thenWords = 0;
  std::size_t pulseBytes = 0;
  for (std::size_t at = recording.find(" pulses "); at != std::string::npos; at = recording.find(" pulses ", at + 1)) {
    const std::size_t end = recording.find('\n', at);
    pulseBytes += end - at;
    const std::size_t then = recording.find(" then ", at);
    if (then < end)
      thenWords += static_cast<int>(std::count(recording.begin() + then + 5, recording.begin() + end, ' '));
  }
  frames += thenWords;
  EXPECT_GT(frames, 44 * 2) << recording;
  EXPECT_GT(thenWords, frames / 2) << recording;
  EXPECT_LT(pulseBytes, 30u * static_cast<std::size_t>(frames)) << recording;
}

class RecordStopped : public RecordReplay, public testing::WithParamInterface<int> {};

TEST_P(RecordStopped, AWindowFlightStoppedBySignalEndsItsNormalWayAndItsRecordingReplays) {
  const support::FlyFolder fly(SKYRIG_FLY_DIR);
  ASSERT_TRUE(support::WriteSetupFile(fly.dir(), support::kKeyboardOnly, support::kSoundNoneChoice));
  std::ofstream(fly.path("rec.txt")) << "the recording before\n";
  const std::string env = "DISPLAY=" + x_.display() + " XAUTHORITY=/dev/null ";
  support::Spawned live;
  ASSERT_TRUE(live.start(fly.dir(), "env " + env + "SDL_AUDIODRIVER=dummy ./skyrig -q --record=rec.txt", "live.out",
                         "live.err"));
  const std::string find = env + "timeout 30 xdotool search --sync --name '^skyrig$' >'" + fly.path("window.id") + "'";
  ASSERT_EQ(std::system(find.c_str()), 0) << "the window did not open";
  const std::string ids = support::ReadText(fly.path("window.id"));
  const std::string window = ids.substr(0, ids.find('\n'));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ASSERT_EQ(std::system((env + "xdotool key --window " + window + " F4").c_str()), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  // The old recording stands while the new one is made.
  EXPECT_EQ(support::ReadText(fly.path("rec.txt")), "the recording before\n");
  ASSERT_TRUE(live.signal(GetParam()));
  EXPECT_EQ(live.wait(30), 0) << support::ReadText(fly.path("live.err"));
  EXPECT_NE(support::ReadText(fly.path("live.out")).find("Thank you for flying with SKYRIG."), std::string::npos);
  const std::string recording = support::ReadText(fly.path("rec.txt"));
  EXPECT_NE(recording.find("\nat 0.0000 recording\n"), std::string::npos) << recording;
  EXPECT_NE(recording.find(" key F4\n"), std::string::npos) << recording;
  EXPECT_NE(recording.find(" quit\n"), std::string::npos) << "the signal, as a closed window" << recording;
  for (const auto& e : std::filesystem::directory_iterator(fly.dir()))
    EXPECT_NE(e.path().filename().string().rfind(pc::kTemporaryPrefix, 0), 0u) << e.path();

  // Played back headless, the same flight to the same farewell and tour.
  const std::string folder = fly.path("replay");
  const std::string command = "mkdir '" + folder + "' && cd '" + folder +
                              "' && ln -s ../skyrig.res ../TRAINER.POL ../TRAINER.FM ../skyrig.cfg . && "
                              "../skyrig -q --headless --input=../rec.txt >replay.out 2>replay.err";
  const int raw = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << support::ReadText(folder + "/replay.err");
  EXPECT_EQ(support::ReadText(folder + "/replay.out"), support::ReadText(fly.path("live.out")));
}

INSTANTIATE_TEST_SUITE_P(Signals, RecordStopped, testing::Values(SIGTERM, SIGINT),
                         [](const testing::TestParamInfo<int>& info) {
                           return std::string(info.param == SIGTERM ? "Sigterm" : "Sigint");
                         });

}  // namespace
