// A recording that holds its start, replayed headless: it flies with the
// recording's arguments, wind and setup whatever the replay is given, says
// once what it supplied, leaves the user's folder as it was and removes
// its private folder; a recording without a start plays as it always did.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "SkyrigRun.h"
#include "platform/host/script/Script.h"
#include "support/FlightScript.h"
#include "support/TextFile.h"

namespace {

// Full throttle, the nose up, two pictures in the air, the end.
const std::string kFlight = support::TakeOff(500) +
                            "at 4000 screenshot a.png\n"
                            "at 6000 screenshot b.png\n"
                            "at 6100 key Esc\n";

// Runs `recording` headless in `field` with `args`, SKYRIG_WIND as `wind`
// (unset when null) and the private folders made in `temporary`.
e2e::Run Replay(const support::FlyingField& field, const char* wind, const std::string& args,
                const std::string& recording, const std::string& temporary) {
  if (wind)
    setenv("SKYRIG_WIND", wind, 1);
  else
    unsetenv("SKYRIG_WIND");
  setenv("TMPDIR", temporary.c_str(), 1);
  e2e::Run run = e2e::RunSkyrig(field, args, recording, "--audio-out=flight.wav");
  unsetenv("SKYRIG_WIND");
  unsetenv("TMPDIR");
  return run;
}

TEST(ReplayStartTest, ARecordingFliesWithItsOwnStartWhateverTheReplayIsGiven) {
  support::FieldParts bare;
  bare.setup = false;
  support::FlyingField all, none(bare), calm;
  const std::string setup = support::ReadText(all.path("skyrig.cfg"));
  ASSERT_FALSE(setup.empty());
  const std::string start =
      "at 0 recording\nat 0 arguments \"-q\"\nat 0 environment SKYRIG_WIND \"4,270,2\"\n"
      "at 0 file skyrig.cfg " +
      pc::QuotedWord(setup) + "\nat 0 file joycal.cfg absent\n";
  const std::string temporary = none.path("tmp");
  std::filesystem::create_directory(temporary);

  const e2e::Run given = Replay(all, "4,270,2", "-q", start + kFlight, temporary);
  const e2e::Run bareRun = Replay(none, nullptr, "", start + kFlight, temporary);
  // A recording made before recordings held their start: the replay's own.
  const e2e::Run old = Replay(calm, nullptr, "-q", "at 0 recording\n" + kFlight, temporary);
  ASSERT_EQ(given.status, 0) << support::ReadText(all.path("stderr.txt"));
  ASSERT_EQ(bareRun.status, 0) << support::ReadText(none.path("stderr.txt"));
  ASSERT_EQ(old.status, 0) << support::ReadText(calm.path("stderr.txt"));
  for (const char* shot : {"a.png", "b.png"}) {
    const std::string g = support::ReadText(all.path(shot));
    ASSERT_FALSE(g.empty()) << shot;
    EXPECT_EQ(support::ReadText(none.path(shot)), g) << shot << ": the recording's start, not the replay's";
    EXPECT_NE(support::ReadText(calm.path(shot)), g) << shot << ": the recorded wind moves the airplane";
  }
  const std::string wav = support::ReadText(all.path("flight.wav"));
  EXPECT_GT(wav.size(), 44u);
  EXPECT_TRUE(support::ReadText(none.path("flight.wav")) == wav) << "the sound differs";
  EXPECT_EQ(bareRun.out, given.out);

  // Said once, what the recording supplied; nothing where all matched.
  const std::string said = support::ReadText(none.path("stderr.txt"));
  const std::string line =
      "replay: flying with the recording's start: arguments -q (given: none), SKYRIG_WIND=4,270,2 (not set here), "
      "skyrig.cfg (none here)\n";
  EXPECT_EQ(said.find(line), 0u) << said;
  EXPECT_EQ(said.find("flying with", line.size()), std::string::npos) << said;
  EXPECT_EQ(support::ReadText(all.path("stderr.txt")).find("flying with"), std::string::npos)
      << support::ReadText(all.path("stderr.txt"));
  EXPECT_EQ(support::ReadText(calm.path("stderr.txt")).find("flying with"), std::string::npos);
  // The user's folder keeps what it had, and the private folder is gone.
  EXPECT_FALSE(std::filesystem::exists(none.path("skyrig.cfg")));
  EXPECT_TRUE(std::filesystem::is_empty(temporary));
}

}  // namespace
