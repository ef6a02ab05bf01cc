// Wind end to end, headless: set by SKYRIG_WIND or by the keys it gives the
// same flight, a malformed value is said on standard error and the run
// flies calm, and the message line shows each key's change.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <string>

#include "SkyrigRun.h"
#include "support/TextFile.h"

namespace {

using e2e::RunSkyrig;

const auto& Slurp = support::ReadText;

const auto& RunInWind = e2e::RunSkyrigInWind;

// After the wind is set the flight starts again at 3 s (key i), takes off
// at full throttle and is photographed in the air; the pictures are the
// flight.
const std::string kFlight =
    "at 3000 key i\n"
    "at 3500 key F4\n"
    "at 4500 key Down\nat 4600 key Down\nat 4700 key Down\n"
    "at 7000 screenshot a.png\n"
    "at 9000 screenshot b.png\n"
    "at 9100 key Esc\n";

// 4 m/s from the west (six turns of 45 degrees from north), gusts 2.
const std::string kWindKeys =
    "at 300 text w\nat 400 text w\n"
    "at 500 text W\nat 600 text W\nat 700 text W\nat 800 text W\nat 900 text W\nat 1000 text W\n"
    "at 1100 text g\nat 1200 text g\n";

TEST(SkyrigWindTest, TheKeysAndTheEnvironmentGiveTheSameFlight) {
  support::FlyingField byEnv, byKeys, calm;
  const e2e::Run env = RunInWind(byEnv, "4,270,2", kFlight);
  const e2e::Run keys = RunInWind(byKeys, nullptr, kWindKeys + kFlight);
  const e2e::Run still = RunInWind(calm, nullptr, kFlight);
  ASSERT_EQ(env.status, 0);
  ASSERT_EQ(keys.status, 0);
  ASSERT_EQ(still.status, 0);
  for (const char* shot : {"a.png", "b.png"}) {
    const std::string e = Slurp(byEnv.path(shot)), k = Slurp(byKeys.path(shot)), c = Slurp(calm.path(shot));
    ASSERT_FALSE(e.empty()) << shot;
    EXPECT_EQ(e, k) << shot << ": the same wind, set two ways";
    EXPECT_NE(e, c) << shot << ": the wind moves the airplane";
  }
  EXPECT_EQ(env.out, keys.out);
  EXPECT_EQ(Slurp(byEnv.path("stderr.txt")), "");
}

TEST(SkyrigWindTest, AMalformedValueIsSaidOnceAndTheRunFliesCalm) {
  support::FlyingField bad, calm;
  const e2e::Run wrong = RunInWind(bad, "4 knots", kFlight);
  const e2e::Run still = RunInWind(calm, nullptr, kFlight);
  ASSERT_EQ(wrong.status, 0);
  const std::string said = Slurp(bad.path("stderr.txt"));
  EXPECT_NE(said.find("SKYRIG_WIND=4 knots"), std::string::npos) << said;
  EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line: " << said;
  for (const char* shot : {"a.png", "b.png"}) EXPECT_EQ(Slurp(bad.path(shot)), Slurp(calm.path(shot))) << shot;
}

// A value with control characters, or of a hundred thousand digits, is
// said on one line, escaped and cut to a readable length.
TEST(SkyrigWindTest, AValueFromOutsideIsShownEscapedAndCut) {
  const std::string digits(100000, '7');
  const struct {
    std::string wind, shown;
  } cases[] = {
      {"4\x1b[2J\x07\n,90", "SKYRIG_WIND=4\\x1b[2J\\x07\\x0a,90: not speed"},
      {digits, "SKYRIG_WIND=" + digits.substr(0, 200) + "...: not speed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    support::FlyingField field;
    const e2e::Run run = RunInWind(field, c.wind.c_str(), "at 300 key Esc\n");
    EXPECT_EQ(run.status, 0);
    const std::string said = Slurp(field.path("stderr.txt"));
    EXPECT_EQ(said.rfind(c.shown, 0), 0u) << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line: " << said;
    EXPECT_EQ(said.find_first_of("\x1b\x07"), std::string::npos);
    EXPECT_LT(said.size(), 400u);
  }
}

// The message line: a run that presses the wind keys against one that does
// not: the message shows for its ten passes after each key, and never
// without one.
TEST(SkyrigWindTest, TheMessageLineShowsEachChange) {
  support::FlyingField keys, none;
  const std::string shots =
      "at 1400 screenshot s1.png\nat 1520 screenshot s2.png\nat 2000 screenshot s3.png\n"
      "at 2520 screenshot s4.png\nat 3000 screenshot s5.png\nat 3100 key Esc\n";
  ASSERT_EQ(RunInWind(keys, nullptr, "at 1500 text w\nat 2500 text g\n" + shots).status, 0);
  ASSERT_EQ(RunInWind(none, nullptr, shots).status, 0);
  // The message's pixels: its colour in the text row at the top of the
  // picture.
  auto messagePixels = [](const e2e::Rgb& p) {
    const auto rgb = e2e::ColourOf(123);
    int n = 0;
    for (int y = 8; y < 16; ++y)
      for (int x = 0; x < p.width; ++x) n += p.is(x, y, rgb.data());
    return n;
  };
  const bool messageShown[] = {false, true, false, true, false};
  for (int i = 0; i < 5; ++i) {
    const std::string name = "s" + std::to_string(i + 1) + ".png";
    const e2e::Rgb a = e2e::ReadPng(keys.path(name)), b = e2e::ReadPng(none.path(name));
    ASSERT_FALSE(a.empty()) << name;
    ASSERT_FALSE(b.empty()) << name;
    EXPECT_EQ(messagePixels(a) > 40, messageShown[i]) << name;
    EXPECT_EQ(messagePixels(b), 0) << name;
  }
}

}  // namespace
