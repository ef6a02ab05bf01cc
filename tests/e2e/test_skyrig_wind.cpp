// Wind end to end, headless: set by SKYRIG_WIND or by the keys it gives the
// same flight, a malformed value is said on standard error and the run
// flies calm, and the message line shows each key's change.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "FlightPicture.h"
#include "SkyrigRun.h"
#include "support/FlightScript.h"
#include "support/TextFile.h"

namespace {

using e2e::RunSkyrig;

const auto& RunInWind = e2e::RunSkyrigInWind;

// After the wind is set the flight starts again at 3 s (key i), takes off
// at full throttle and is photographed in the air; the pictures are the
// flight.
const std::string kFlight = "at 3000 key i\n" + support::TakeOff(3500) +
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
    const std::string e = support::ReadText(byEnv.path(shot)), k = support::ReadText(byKeys.path(shot)),
                      c = support::ReadText(calm.path(shot));
    ASSERT_FALSE(e.empty()) << shot;
    EXPECT_EQ(e, k) << shot << ": the same wind, set two ways";
    EXPECT_NE(e, c) << shot << ": the wind moves the airplane";
  }
  EXPECT_EQ(env.out, keys.out);
  EXPECT_EQ(support::ReadText(byEnv.path("stderr.txt")), "");
}

TEST(SkyrigWindTest, AMalformedValueIsSaidOnceAndTheRunFliesCalm) {
  support::FlyingField bad, calm;
  const e2e::Run wrong = RunInWind(bad, "4 knots", kFlight);
  const e2e::Run still = RunInWind(calm, nullptr, kFlight);
  ASSERT_EQ(wrong.status, 0);
  const std::string said = support::ReadText(bad.path("stderr.txt"));
  EXPECT_NE(said.find("SKYRIG_WIND=4 knots"), std::string::npos) << said;
  EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line: " << said;
  for (const char* shot : {"a.png", "b.png"})
    EXPECT_EQ(support::ReadText(bad.path(shot)), support::ReadText(calm.path(shot))) << shot;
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
    const std::string said = support::ReadText(field.path("stderr.txt"));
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
      "at 1400 screenshot s1.png\nat 1520 screenshot s2.png\nat 3600 screenshot s3.png\n"
      "at 4020 screenshot s4.png\nat 6100 screenshot s5.png\nat 6200 key Esc\n";
  ASSERT_EQ(RunInWind(keys, nullptr, "at 1500 text w\nat 4000 text g\n" + shots).status, 0);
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

// Colours of a picture by palette entry, in a band of rows.
struct Spot {
  int count = 0;
  double x = 0;  // the centre of the pixels
  int left = 999, right = -1, top = 999, bottom = -1;
};
Spot FindColours(const e2e::Rgb& p, std::initializer_list<int> entries, int firstRow, int lastRow) {
  Spot s;
  std::vector<std::vector<std::uint8_t>> colours;
  for (int e : entries) colours.push_back(e2e::ColourOf(e));
  for (int y = firstRow; y <= lastRow && y < p.height; ++y)
    for (int x = 0; x < p.width; ++x)
      for (const auto& c : colours)
        if (p.is(x, y, c.data())) {
          ++s.count;
          s.x += x;
          s.left = std::min(s.left, x), s.right = std::max(s.right, x);
          s.top = std::min(s.top, y), s.bottom = std::max(s.bottom, y);
        }
  if (s.count) s.x /= s.count;
  return s;
}

// With the stick display on (h), the wind's three lines beside it in the
// message colour, "6 m/s", "from W", "gusts 2"; none in calm air, where
// the sticks alone show.
TEST(SkyrigWindTest, TheStickDisplayShowsTheWindBesideIt) {
  auto besideSticks = [](const e2e::Rgb& p) {
    const auto rgb = e2e::ColourOf(123);
    int rows[3] = {0, 0, 0};
    for (int line = 0; line < 3; ++line)
      for (int y = 16 + 8 * line; y < 24 + 8 * line; ++y)
        for (int x = 48; x < 120; ++x) rows[line] += p.is(x, y, rgb.data());
    return std::vector<int>(rows, rows + 3);
  };
  const std::string script = "at 300 text h\nat 600 screenshot sticks.png\nat 700 key Esc\n";
  struct Case {
    const char* wind;
    int lines;
  };
  for (const Case& c : {Case{nullptr, 0}, Case{"6,270,2", 3}, Case{"4,90", 2}}) {
    SCOPED_TRACE(c.wind ? c.wind : "calm");
    support::FlyingField field;
    ASSERT_EQ(RunInWind(field, c.wind, script).status, 0);
    const e2e::Rgb p = e2e::ReadPng(field.path("sticks.png"));
    ASSERT_FALSE(p.empty());
    EXPECT_GE(e2e::AileronMark(p), 0) << "the stick display is on";
    const std::vector<int> rows = besideSticks(p);
    for (int line = 0; line < 3; ++line) EXPECT_EQ(rows[line] > 10, line < c.lines) << "line " << line;
  }
}

// On the start line, half a second in: no windsock in calm air; in a wind
// from the east its sock (above the horizon) points west, left of its pole
// as the pilot faces north, from the west east; a light wind lets it hang.
// Then a second at full throttle: the flight starts into the wind, east
// (the view follows the airplane to the right and the windsock moves left,
// out of the picture) when the wind has a part from the east, west (the
// windsock moves right) when it has one from the west.
TEST(SkyrigWindTest, TheWindsockPointsDownwindAndTheFlightStartsIntoTheWind) {
  struct Case {
    const char* wind;
    int sock;  // -1 the sock points left, +1 right, 0 no windsock
    bool limp;
  };
  const Case cases[] = {
      {nullptr, 0, false},  {"6,90", -1, false}, {"6,270", 1, false},
      {"1.5,270", 1, true}, {"6,45", -1, false}, {"6,315", 1, false},
  };
  const std::string script =
      "at 500 screenshot still.png\nat 600 key F4\nat 1600 screenshot rolling.png\nat 1700 key Esc\n";
  double stiffShape = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wind ? c.wind : "calm");
    support::FlyingField field;
    ASSERT_EQ(RunInWind(field, c.wind, script).status, 0);
    const e2e::Rgb still = e2e::ReadPng(field.path("still.png")), rolling = e2e::ReadPng(field.path("rolling.png"));
    ASSERT_FALSE(still.empty());
    ASSERT_FALSE(rolling.empty());
    const Spot sock = FindColours(still, {14, 17, 18, 19, 21, 24, 25, 26}, 8, 60);
    const Spot pole = FindColours(still, {29, 30}, 8, 60);
    const Spot later = FindColours(rolling, {29, 30}, 8, 60);
    std::fprintf(stderr, "sock %d at %.1f (%d-%d, rows %d-%d), pole %d at %.1f, rolling %d at %.1f\n", sock.count,
                 sock.x, sock.left, sock.right, sock.top, sock.bottom, pole.count, pole.x, later.count, later.x);
    if (c.sock == 0) {
      EXPECT_EQ(sock.count + pole.count + later.count, 0);
      continue;
    }
    ASSERT_GT(sock.count, 10);
    ASSERT_GT(pole.count, 5);
    EXPECT_EQ(sock.x < pole.x ? -1 : 1, c.sock);
    // Height against length: a limp sock hangs down the pole.
    const double shape = double(sock.bottom - sock.top + 1) / (sock.right - sock.left + 1);
    if (c.wind == std::string("6,270")) stiffShape = shape;
    if (c.limp) {
      EXPECT_GT(shape, 2 * stiffShape);
    }
    // The take-off: with the sock pointing left (a wind from the east) east.
    if (c.sock < 0) {
      EXPECT_TRUE(later.count == 0 || later.x < pole.x - 5);
    } else {
      EXPECT_GT(later.x, pole.x + 5);
    }
  }
}

}  // namespace
