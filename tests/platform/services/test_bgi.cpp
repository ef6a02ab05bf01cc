// The graphics library: detection, results and their texts, pixels and
// rectangles on the 640 x 480 screen with clipping, the drawing colour,
// console text in 8 x 16 cells, and the way back to the mode before.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dos/Bgi.h"
#include "platform/dos/Bios.h"
#include "platform/dos/Conio.h"
#include "platform/machine/Machine.h"
#include "support/FreshState.h"

namespace {

// Reports that there is no picture and inherits the rest, so initgraph can be sent down its
// not-detected path.
class NoPictureFrontend : public pc::Frontend {
 public:
  bool hasPicture() override { return false; }
};

class BgiTest : public support::MachineTest {
 protected:
  // Leaves a fresh 640 x 480 screen with the result code read, and so back at grOk. A failed
  // ASSERT here returns only from this helper; the calling test runs on.
  void start() {
    int driver = pc::DETECT, mode = 0;
    pc::initgraph(&driver, &mode, "");
    ASSERT_EQ(pc::graphresult(), pc::grOk);
  }
  // One byte per pixel, row after row: (639, 479) is index 640 * 479 + 639 = 307199. Nothing is
  // checked here, so callers must keep x and y on the screen.
  int pixel(int x, int y) { return m().vga.vga16()[640 * y + x]; }
  // Every pixel that is not colour 0, as (x, y, colour).
  std::vector<std::array<int, 3>> lit() {
    std::vector<std::array<int, 3>> out;
    // Rows are the outer loop, so the list comes out ordered by y and then x. Tests that compare
    // whole lists have to put theirs in the same order.
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x)
        if (pixel(x, y) != 0) out.push_back({x, y, pixel(x, y)});
    return out;
  }
};

TEST_F(BgiTest, DetectionFindsTheVgaAndSwitchesTo640x480In16Colours) {
  // Dirties the whole screen first, so that an empty lit() further down can only come from
  // initgraph clearing it.
  std::memset(m().vga.vga16(), 5, 640 * 480);
  // A mode of -1 shows that initgraph writes the mode back when it detects, and does not just
  // leave what the caller had.
  int driver = pc::DETECT, mode = -1;
  pc::initgraph(&driver, &mode, "C:\\TC\\BGI");
  EXPECT_EQ(pc::graphresult(), pc::grOk);
  EXPECT_EQ(driver, pc::VGA);
  EXPECT_EQ(mode, pc::VGAHI);
  EXPECT_EQ(pc::BiosGetVideoMode(), 0x12);
  EXPECT_TRUE(lit().empty()) << "the screen starts cleared";
  EXPECT_EQ(pc::getcolor(), 15);
  EXPECT_EQ(pc::getmaxx(), 639);
  EXPECT_EQ(pc::getmaxy(), 479);
}

struct InitCase {
  const char* name;
  // When false, the case runs with NoPictureFrontend in place.
  bool picture;
  int driver;
  int mode;
  int result;
};

TEST_F(BgiTest, InitgraphResultsAndWhatTheyLeave) {
  const InitCase cases[] = {
      {"detect, no picture", false, pc::DETECT, 0, pc::grNotDetected},
      {"VGA asked for, no picture", false, pc::VGA, pc::VGAHI, pc::grNotDetected},
      {"VGA, 640 x 480", true, pc::VGA, pc::VGAHI, pc::grOk},
      {"VGA, a mode not here", true, pc::VGA, pc::VGALO, pc::grInvalidMode},
      {"another adapter's driver", true, 3, 0, pc::grInvalidDriver},
      {"a driver number below 0", true, -7, 0, pc::grInvalidDriver},
  };
  for (const InitCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs a new machine: the failing ones expect mode 3 afterwards, which a successful
    // case before them would have changed to 0x12.
    pc::Machine::reset();
    NoPictureFrontend none;
    if (!c.picture) m().setFrontend(&none);
    int driver = c.driver, mode = c.mode;
    pc::initgraph(&driver, &mode, "");
    EXPECT_EQ(pc::graphresult(), c.result);
    EXPECT_EQ(pc::graphresult(), pc::grOk) << "reading the result resets it";
    if (c.result == pc::grOk) {
      EXPECT_EQ(pc::BiosGetVideoMode(), 0x12);
    } else {
      EXPECT_EQ(driver, c.result) << "the driver number holds the error";
      // Only the driver number is overwritten on failure; the caller's mode keeps the value it
      // passed in.
      EXPECT_EQ(mode, c.mode);
      EXPECT_EQ(pc::BiosGetVideoMode(), 3) << "the mode stays as it was";
    }
    // The machine was given the address of a local that dies at the end of this turn, so it has to
    // let go of it first.
    m().setFrontend(nullptr);
  }
}

TEST_F(BgiTest, ErrorTexts) {
  // The last two rows are codes without a text of their own: the number is put into a general text
  // with its sign, whether it is negative or positive.
  const std::pair<int, const char*> cases[] = {
      {pc::grOk, "No error"},
      {pc::grNoInitGraph, "(BGI) graphics not installed (use initgraph)"},
      {pc::grNotDetected, "Graphics hardware not detected"},
      {pc::grFileNotFound, "Device driver file not found"},
      {pc::grInvalidDriver, "Invalid device driver file"},
      {pc::grNoLoadMem, "Not enough memory to load driver"},
      {pc::grInvalidMode, "Invalid graphics mode for selected driver"},
      {pc::grError, "Graphics error"},
      {pc::grIOerror, "Graphics I/O error"},
      {pc::grInvalidVersion, "Invalid File Version Number"},
      {-99, "Graphics error #-99"},
      {7, "Graphics error #7"},
  };
  for (const auto& [code, text] : cases) EXPECT_STREQ(pc::grapherrormsg(code), text) << code;
}

TEST_F(BgiTest, PutpixelDrawsOnTheScreenAndClipsTheRest) {
  start();
  struct Case {
    int x, y, colour;
    // Whether the point lies on the screen and should show up in lit().
    bool drawn;
  };
  const Case cases[] = {
      {0, 0, 1, true},      {639, 0, 2, true},       {0, 479, 3, true},      {639, 479, 4, true},
      {320, 240, 13, true}, {-1, 0, 5, false},       {640, 0, 5, false},     {0, -1, 5, false},
      {0, 480, 5, false},   {-9999, 9999, 5, false}, {100, 100, 0x1E, true},  // colour 14: four planes
  };
  std::vector<std::array<int, 3>> expected;
  for (const Case& c : cases) {
    pc::putpixel(c.x, c.y, c.colour);
    // A point off the screen is dropped without an error, so the result stays grOk for clipped
    // points too.
    EXPECT_EQ(pc::graphresult(), pc::grOk);
    // Only the low four bits of the colour reach the screen: 0x1E & 0x0F is 14.
    if (c.drawn) expected.push_back({c.x, c.y, c.colour & 0x0F});
  }
  auto got = lit();
  // Brings the expected points into the order of lit(), by y and then x: (639, 0) comes before (0,
  // 479). The cases are listed in another order, so the comparison would fail without this.
  std::sort(expected.begin(), expected.end(),
            [](auto& a, auto& b) { return a[1] != b[1] ? a[1] < b[1] : a[0] < b[0]; });
  EXPECT_EQ(got, expected);
  pc::putpixel(100, 100, 0);
  EXPECT_EQ(pixel(100, 100), 0) << "colour 0 erases";
}

TEST_F(BgiTest, RectangleOutlinesInTheDrawingColourClippedToTheScreen) {
  struct Case {
    const char* name;
    int left, top, right, bottom;
    // Counts each corner once. The box is 6 wide and 4 high, so 2 * 6 + 2 * 2 = 16. Over the top
    // left corner only the right and bottom edges show, 6 pixels each with one shared: 11. At the
    // bottom right, two runs of 10 share one: 19.
    int pixels;  // how many are lit
  };
  const Case cases[] = {
      {"a box", 10, 20, 15, 23, 16},
      {"corners the other way round", 15, 23, 10, 20, 16},
      {"one pixel", 7, 7, 7, 7, 1},
      {"a line", 5, 9, 60, 9, 56},
      {"over the top left corner", -5, -5, 5, 5, 11},
      {"over the bottom right corner", 630, 470, 700, 500, 19},
      {"the whole screen's edge", 0, 0, 639, 479, 2 * 640 + 2 * 478},
      {"off the screen", 700, 10, 800, 20, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pc::Machine::reset();
    start();
    pc::setcolor(13);
    pc::rectangle(c.left, c.top, c.right, c.bottom);
    EXPECT_EQ(pc::graphresult(), pc::grOk);
    // lit() holds each pixel once. The right count together with every pixel being on an edge
    // therefore means that the visible outline is complete, with no gaps and no fill.
    const auto got = lit();
    EXPECT_EQ(static_cast<int>(got.size()), c.pixels);
    // The corners may come in either order, so they are sorted before the edge test; the second
    // case passes 15, 23 before 10, 20.
    const int l = std::min(c.left, c.right), r = std::max(c.left, c.right);
    const int t = std::min(c.top, c.bottom), b = std::max(c.top, c.bottom);
    for (const auto& p : got) {
      EXPECT_EQ(p[2], 13);
      const bool onEdge =
          ((p[0] == l || p[0] == r) && p[1] >= t && p[1] <= b) || ((p[1] == t || p[1] == b) && p[0] >= l && p[0] <= r);
      EXPECT_TRUE(onEdge) << p[0] << "," << p[1];
    }
  }
}

TEST_F(BgiTest, SetcolorKeepsFourBitsAndColoursTheNextRectangle) {
  start();
  // The low four bits are kept: 30 is 11110 in binary and gives 14, and -1 has all bits set and
  // gives 15.
  const std::pair<int, int> cases[] = {{0, 0}, {13, 13}, {15, 15}, {16 + 14, 14}, {-1, 15}};
  for (const auto& [asked, kept] : cases) {
    pc::setcolor(asked);
    EXPECT_EQ(pc::getcolor(), kept) << asked;
    pc::rectangle(1, 1, 3, 3);
    // (2, 1) is the middle of the top edge. Each turn paints over the rectangle of the turn
    // before, so the pixel shows the colour set last.
    EXPECT_EQ(pixel(2, 1), kept) << asked;
  }
}

TEST_F(BgiTest, DrawingBeforeInitgraphOrAfterClosegraphDrawsNothing) {
  // start() has not run yet, so there is no graphics mode to draw in.
  pc::putpixel(1, 1, 14);
  EXPECT_EQ(pc::graphresult(), pc::grNoInitGraph);
  // Reading the result has just reset it, so the error seen next must come from rectangle itself.
  pc::rectangle(0, 0, 10, 10);
  EXPECT_EQ(pc::graphresult(), pc::grNoInitGraph);
  start();
  EXPECT_TRUE(lit().empty());
  pc::putpixel(1, 1, 14);
  pc::closegraph();
  EXPECT_EQ(pc::graphresult(), pc::grOk);
  EXPECT_EQ(pc::BiosGetVideoMode(), 3) << "back to the text mode that was on";
  pc::putpixel(2, 2, 14);
  EXPECT_EQ(pc::graphresult(), pc::grNoInitGraph);
  // A second closegraph has nothing left to close and reports the same error as drawing does.
  pc::closegraph();
  EXPECT_EQ(pc::graphresult(), pc::grNoInitGraph);
}

TEST_F(BgiTest, ClosegraphGoesBackToTheModeBeforeInitgraph) {
  // Mode 0x13 is neither the text mode 3 of a new machine nor the graphics mode 0x12, so going
  // back to it proves that the mode was remembered.
  pc::BiosSetVideoMode(0x13);
  start();
  start();  // a second initgraph keeps the mode to go back to
  pc::closegraph();
  // Had the second initgraph saved the mode it found, this would read 0x12.
  EXPECT_EQ(pc::BiosGetVideoMode(), 0x13);
}

TEST_F(BgiTest, ConsoleTextLandsInEightBySixteenCells) {
  start();
  // gotoxy counts from 1, so the cell starts at (3 - 1) * 8 = 16 across and (18 - 1) * 16 = 272
  // down.
  pc::gotoxy(3, 18);  // column 3, row 18: pixels x 16..23, y 272..287
  pc::cputs("#");
  const auto got = lit();
  // Without this check the loop below would pass on a blank screen.
  ASSERT_FALSE(got.empty());
  for (const auto& p : got) {
    EXPECT_GE(p[0], 16);
    EXPECT_LT(p[0], 24);
    EXPECT_GE(p[1], 272);
    EXPECT_LT(p[1], 288);
    EXPECT_EQ(p[2], 7) << "the console's own colour";
  }
}

}  // namespace
