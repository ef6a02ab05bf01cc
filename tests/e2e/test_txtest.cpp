// TEST run from the ready-to-fly folder, headless, from scripts: the boxes,
// the dots and the offset on its first picture, the keys that move the
// offset, a scripted transmitter moving the dots, the keys that end it;
// and without a picture, its error path on the terminal.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "SkyrigRun.h"
#include "platform/services/Font.h"
#include "support/CommandRun.h"
#include "support/FlyFolder.h"
#include "support/TextFile.h"

namespace {

const std::uint8_t kBlack[3] = {0, 0, 0};
const std::uint8_t kMagenta[3] = {255, 85, 255};  // colour 13
const std::uint8_t kYellow[3] = {255, 255, 85};   // colour 14
const std::uint8_t kGrey[3] = {170, 170, 170};    // colour 7, the console's text

// A run of fly/txtest in a scratch copy of the ready-to-fly folder, which
// stays until the run is dropped: its screenshots can be read from there.
struct TxRun {
  int status = -1;
  std::string out, err;
  std::unique_ptr<support::FlyFolder> fly;
  e2e::Rgb shot(const std::string& name) const { return e2e::ReadPng(fly->path(name)); }
};

// `env` and `tail` go before and after the command (variables, a
// redirection of standard input).
TxRun RunTxtest(const std::string& script, const std::string& options = "--headless", const std::string& env = "",
                const std::string& tail = "") {
  TxRun run;
  run.fly = std::make_unique<support::FlyFolder>(SKYRIG_FLY_DIR);
  std::ofstream(run.fly->path("input.txt")) << script;
  const support::CommandRun r = support::RunCommand("cd '" + run.fly->dir() + "' && " + env + " ./txtest " + options +
                                                    " --input=input.txt 2>err.txt " + tail);
  run.status = r.status;
  run.out = r.out;
  run.err = support::ReadText(run.fly->path("err.txt"));
  return run;
}

// The text in the 8 x 16 cells from `column`, `row` (both from 1) reads
// `text` in the console's grey on black.
::testing::AssertionResult ShowsText(const e2e::Rgb& pic, int column, int row, const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int x0 = (column - 1 + static_cast<int>(i)) * 8, y0 = (row - 1) * 16;
    for (int r = 0; r < 16; ++r)
      for (int x = 0; x < 8; ++x) {
        const bool set = pc::kFont8x16[static_cast<unsigned char>(text[i])][r] & (0x80 >> x);
        if (!pic.is(x0 + x, y0 + r, set ? kGrey : kBlack))
          return ::testing::AssertionFailure()
                 << "cell " << i << " of \"" << text << "\" differs at (" << x0 + x << ", " << y0 + r << ")";
      }
  }
  return ::testing::AssertionSuccess();
}

// The outline of a rectangle is all colour 13.
::testing::AssertionResult Outline(const e2e::Rgb& pic, int l, int t, int r, int b) {
  for (int x = l; x <= r; ++x)
    for (int y : {t, b})
      if (!pic.is(x, y, kMagenta)) return ::testing::AssertionFailure() << "(" << x << ", " << y << ") is not 13";
  for (int y = t; y <= b; ++y)
    for (int x : {l, r})
      if (!pic.is(x, y, kMagenta)) return ::testing::AssertionFailure() << "(" << x << ", " << y << ") is not 13";
  return ::testing::AssertionSuccess();
}

// A dot around (x, y): columns x - 1 to x + 1, rows y - 2 to y + 1, yellow,
// with no yellow pixel beside it.
::testing::AssertionResult DotAt(const e2e::Rgb& pic, int x, int y) {
  for (int j = y - 3; j <= y + 2; ++j)
    for (int i = x - 2; i <= x + 2; ++i) {
      const bool inside = i >= x - 1 && i <= x + 1 && j >= y - 2 && j <= y + 1;
      if (pic.is(i, j, kYellow) != inside)
        return ::testing::AssertionFailure()
               << "the dot around (" << x << ", " << y << ") is not there at (" << i << ", " << j << ")";
    }
  return ::testing::AssertionSuccess();
}

// Every yellow pixel of the picture, counted.
int YellowPixels(const e2e::Rgb& pic) {
  int n = 0;
  for (int y = 0; y < pic.height; ++y)
    for (int x = 0; x < pic.width; ++x) n += pic.is(x, y, kYellow);
  return n;
}

// Where the eight channels put their dots, from their values.
struct Dots {
  int v[8];
};
::testing::AssertionResult ShowsDots(const e2e::Rgb& pic, const Dots& d) {
  const int px[8][2] = {
      {400 - d.v[0] / 16, 150 + d.v[1] / 16},
      {400 - d.v[0] / 16, 150 + d.v[1] / 16},
      {150 - d.v[3] / 16, 150 + d.v[2] / 16},
      {150 - d.v[3] / 16, 150 + d.v[2] / 16},
      {530, 150 + d.v[4] / 16},
      {550, 150 + d.v[5] / 16},
      {570, 150 + d.v[6] / 16},
      {590, 150 + d.v[7] / 16},
  };
  for (int c : {0, 2, 4, 5, 6, 7}) {
    auto r = DotAt(pic, px[c][0], px[c][1]);
    if (!r) return r << " (channel " << c + 1 << ")";
  }
  if (YellowPixels(pic) != 6 * 12) return ::testing::AssertionFailure() << "stray yellow pixels: no old dot erased?";
  return ::testing::AssertionSuccess();
}

TEST(TxtestRun, TheFirstPictureShowsTheBoxesTheCentredDotsAndTheOffset) {
  const TxRun run = RunTxtest("at 300 screenshot first.png\nat 400 key Esc\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  const e2e::Rgb pic = run.shot("first.png");
  ASSERT_EQ(pic.width, 640);
  ASSERT_EQ(pic.height, 480);
  EXPECT_TRUE(Outline(pic, 50, 50, 250, 250));
  EXPECT_TRUE(Outline(pic, 80, 80, 220, 220));
  EXPECT_TRUE(Outline(pic, 300, 50, 500, 250));
  EXPECT_TRUE(Outline(pic, 330, 80, 470, 220));
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(Outline(pic, 525 + 20 * i, 50, 535 + 20 * i, 250)) << "bar " << i;
  EXPECT_TRUE(ShowsDots(pic, {{0, 0, 0, 0, 0, 0, 0, 0}}));
  EXPECT_TRUE(ShowsText(pic, 1, 18, "ADJUSTVALUE = -3600    "));
  EXPECT_TRUE(ShowsText(pic, 1, 1, "       Ch 3 & 4                       Ch 1 & 2                  Ch 5,6,7 & 8"));
  EXPECT_TRUE(ShowsText(pic, 1, 20, "Swirl the sticks and note the movement."));
  EXPECT_TRUE(ShowsText(pic, 1, 25, "Don't worry if the control throws are in the wrong direction, you can"));
  EXPECT_TRUE(ShowsText(pic, 1, 29, "path SKYRIG13.EXE."));
  EXPECT_TRUE(ShowsText(pic, 57, 30, "Press any key to exit."));
}

TEST(TxtestRun, UpAndDownAndTypedHAndPMoveTheOffsetShown) {
  const TxRun run = RunTxtest(
      "at 200 key Up\nat 300 screenshot up.png\nat 400 key Down\nat 500 screenshot down.png\n"
      "at 600 text H\nat 700 screenshot h.png\nat 800 text P\nat 810 text P\nat 900 screenshot p.png\n"
      "at 1000 text Q\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(ShowsText(run.shot("up.png"), 1, 18, "ADJUSTVALUE = -3590 "));
  EXPECT_TRUE(ShowsText(run.shot("down.png"), 1, 18, "ADJUSTVALUE = -3600 "));
  EXPECT_TRUE(ShowsText(run.shot("h.png"), 1, 18, "ADJUSTVALUE = -3590 "));
  EXPECT_TRUE(ShowsText(run.shot("p.png"), 1, 18, "ADJUSTVALUE = -3610 "));
}

TEST(TxtestRun, AShorterNumberLeavesNoDigitsOfTheLongerOneBehind) {
  // 360 presses of UP take the offset from -3600 to 0.
  std::string script;
  for (int i = 0; i < 359; ++i) script += "at " + std::to_string(100 + 20 * i) + " key Up\n";
  script += "at 7300 screenshot minus10.png\nat 7400 key Up\nat 7500 screenshot zero.png\nat 7600 key Esc\n";
  const TxRun run = RunTxtest(script);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(ShowsText(run.shot("minus10.png"), 1, 18, "ADJUSTVALUE = -10 "));
  EXPECT_TRUE(ShowsText(run.shot("zero.png"), 1, 18, "ADJUSTVALUE = 0    "));
}

TEST(TxtestRun, EscEnterOrAnyOtherLetterEndsTheRun) {
  for (const char* key : {"key Esc", "key Enter", "text x", "text h"}) {
    SCOPED_TRACE(key);
    const TxRun run = RunTxtest(std::string("at 300 ") + key + "\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
  }
}

TEST(TxtestRun, AScriptedTransmitterMovesTheDots) {
  // 1509 us is 3600 counts (a centred stick), 1978 us 4720 (+1120: an inner
  // box's edge), 1170 us 2792 (-808), 2180 us 5202 (+1602: an outer edge).
  const TxRun run = RunTxtest(
      "at 100 ppm 1978 1978 1978 1978 1978 1978 1978 1978\nat 300 screenshot edges.png\n"
      "at 400 ppm 1509 1509 1509 1509 1509 1509 1509 1509\nat 600 screenshot centred.png\n"
      "at 700 ppm 1509 1978 1509 1509 1509 1509 1509 1509\nat 900 screenshot channel2.png\n"
      "at 1000 ppm 1170 2180 1978 1170 2180 1170 1509 1978\nat 1200 screenshot mixed.png\n"
      "at 1300 key Esc\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(ShowsDots(run.shot("edges.png"), {{1120, 1120, 1120, 1120, 1120, 1120, 1120, 1120}}));
  EXPECT_TRUE(ShowsDots(run.shot("centred.png"), {{0, 0, 0, 0, 0, 0, 0, 0}}));
  const e2e::Rgb two = run.shot("channel2.png");
  EXPECT_TRUE(ShowsDots(two, {{0, 1120, 0, 0, 0, 0, 0, 0}}));
  EXPECT_TRUE(DotAt(two, 400, 220)) << "on the inner box's lower edge";
  EXPECT_TRUE(ShowsDots(run.shot("mixed.png"), {{-808, 1602, 1120, -808, 1602, -808, 0, 1120}}));
}

TEST(TxtestRun, AScriptedTransmitterMissingForTwoSecondsIsSaidOnceAndItsReturnOnce) {
  const std::string lost = "Transmitter: no pulses for 2 s from the input script\n";
  const std::string back = "Transmitter: pulses again from the input script\n";
  const std::string centred = " 1509 1509 1509 1509 1509 1509 1509 1509\n";
  const struct {
    const char* name;
    std::string script;
    int lost, back;
  } cases[] = {
      // The pulses stop at 1 s and come back at 4.5 s; the program listens
      // all along.
      {"StopsAndComesBack", "at 100 ppm" + centred + "at 1000 ppm\nat 4500 ppm" + centred + "at 6000 key Esc\n", 1, 1},
      // Stopped for less than two seconds: nothing to say.
      {"ShortGap", "at 100 ppm" + centred + "at 1000 ppm\nat 2900 ppm" + centred + "at 6000 key Esc\n", 0, 0},
      // The script's first pulses come late: they were missing until then.
      {"LateStart", "at 3000 ppm" + centred + "at 4000 key Esc\n", 1, 1},
      // Gone for good: said once, however long the run goes on.
      {"GoneForGood", "at 100 ppm" + centred + "at 500 ppm\nat 9000 key Esc\n", 1, 0},
      // A script without pulses is no pulse source: it says nothing.
      {"NoPulseSource", "at 6000 key Esc\n", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TxRun run = RunTxtest(c.script);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(support::Occurrences(run.err, lost), c.lost) << run.err;
    EXPECT_EQ(support::Occurrences(run.err, back), c.back) << run.err;
    if (c.lost == 1 && c.back == 1) {
      EXPECT_LT(run.err.find(lost), run.err.find(back)) << run.err;
    }
  }
}

TEST(TxtestRun, WithoutAPictureItSaysSoWaitsForAKeyAndEndsWithStatus1) {
  // No display: the window frontend finds none, and the key comes from the
  // terminal (here a pipe).
  const std::string env = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER";
  const TxRun run = RunTxtest("", "", "printf k |" + env);
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(run.out, "Graphics error: Graphics hardware not detected\nPress any key to halt:");
  // With nothing to read, the end of the input ends the wait.
  const TxRun closed = RunTxtest("", "", env, "</dev/null");
  EXPECT_EQ(closed.status, 1) << closed.err;
  EXPECT_EQ(closed.out, run.out);
}

}  // namespace
