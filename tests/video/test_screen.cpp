// The Screen: lines in runs, boxes, the window copy, the wipe and the
// target selection, drawn into a graph buffer or onto the virtual display.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "platform/machine/Machine.h"
#include "platform/services/BiosService.h"
#include "platform/services/DisplayService.h"
#include "support/FreshState.h"
#include "video/Screen.h"

namespace {

using Pixel = std::pair<int, int>;

// Gives each test a screen whose drawing goes to a graph buffer cleared to 0, so the pixels a call
// wrote can be found by their colour.
class ScreenTest : public support::MachineTest {
 protected:
  void SetUp() override {
    // The base class has to set up the machine before the screen is used. The buffer must exist
    // before target 1 is selected, since selecting it without one leaves drawing on the display.
    support::MachineTest::SetUp();
    ASSERT_EQ(screen.AllocBuffer(), 1);
    screen.SelectTarget(1);
    screen.Clear(0);
  }
  // Returns the coordinates of the pixels holding the colour. A pixel written twice counts once,
  // so sizes measure area covered, not writes.
  std::set<Pixel> Lit(const std::uint8_t* surface, std::uint8_t colour) const {
    std::set<Pixel> lit;
    for (int y = 0; y < kSurfaceHeight; ++y)
      for (int x = 0; x < kSurfaceWidth; ++x)
        if (surface[y * kSurfaceWidth + x] == colour) lit.insert({x, y});
    return lit;
  }
  // Clears first, so the result holds this line alone.
  std::set<Pixel> DrawLine(int x0, int y0, int x1, int y1) {
    screen.Clear(0);
    screen.Line(x0, y0, x1, y1, 7);
    return Lit(screen.graphBuffer, 7);
  }
  Screen screen;
};

TEST_F(ScreenTest, LineOfOnePointWritesOnePixel) { EXPECT_EQ(DrawLine(10, 20, 10, 20), (std::set<Pixel>{{10, 20}})); }

// Nine columns over five rows: row 0 gets one pixel and rows 1 to 4 get two each, so the odd pixel
// sits at the start.
TEST_F(ScreenTest, TwoToOneLineIsDrawnAsRunsOfOneThenTwo) {
  const auto lit = DrawLine(0, 0, 8, 4);
  const std::set<Pixel> expected{{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 3}, {6, 3}, {7, 4}, {8, 4}};
  EXPECT_EQ(lit, expected);
}

// Two end points, also used below as opposite corners of a box.
struct LineCase {
  int x0, y0, x1, y1;
};

TEST_F(ScreenTest, LinesAreConnectedOnePixelPerMajorStepAndDirectionBlind) {
  const LineCase cases[] = {{0, 0, 8, 4},       {3, 3, 3, 40},        {5, 9, 60, 9},       {10, 10, 30, 30},
                            {30, 10, 10, 30},   {0, 0, 319, 199},     {319, 0, 0, 199},    {50, 50, 53, 90},
                            {50, 50, 47, 90},   {100, 100, 170, 103}, {100, 100, 30, 101}, {7, 11, 20, 16},
                            {200, 20, 140, 57}, {1, 1, 2, 100}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x0 << "," << c.y0 << " - " << c.x1 << "," << c.y1);
    const auto down = DrawLine(c.x0, c.y0, c.x1, c.y1);
    const auto up = DrawLine(c.x1, c.y1, c.x0, c.y0);
    // Drawing from either end must give the same pixels, so that a line can be erased by drawing
    // it backwards.
    EXPECT_EQ(down, up);
    const int dx = std::abs(c.x1 - c.x0), dy = std::abs(c.y1 - c.y0);
    // The longer axis sets the count: (0,0) to (319,199) gives 320 pixels.
    ASSERT_EQ(static_cast<int>(down.size()), std::max(dx, dy) + 1);
    EXPECT_TRUE(down.count({c.x0, c.y0}));
    EXPECT_TRUE(down.count({c.x1, c.y1}));
    // One pixel per step along the major axis, each within half a pixel
    // (plus rounding) of the ideal line.
    std::set<int> major;
    for (auto [x, y] : down) {
      major.insert(dx >= dy ? x : y);
      // t runs from 0 at the first point to 1 at the second along the longer axis. The signed
      // differences cancel for lines running left or up, and the divisor is nonzero because no
      // case is a single point.
      const double t = dx >= dy ? double(x - c.x0) / (c.x1 - c.x0) : double(y - c.y0) / (c.y1 - c.y0);
      const double ideal = dx >= dy ? c.y0 + t * (c.y1 - c.y0) : c.x0 + t * (c.x1 - c.x0);
      // Exact ties occur: on the 2:1 line, x = 1 has the ideal y 0.5 and is drawn at 1. The extra
      // 0.01 absorbs floating-point error.
      EXPECT_LE(std::abs((dx >= dy ? y : x) - ideal), 0.51) << x << "," << y;
    }
    EXPECT_EQ(major.size(), down.size());
  }
}

TEST_F(ScreenTest, LinePartlyOffTheSurfaceDrawsOnlyWhatLiesInside) {
  std::vector<std::uint8_t> before(screen.graphBuffer, screen.graphBuffer + kSurfaceBytes);
  screen.Line(300, 5, 340, 5, 9);
  const auto lit = Lit(screen.graphBuffer, 9);
  // Columns 300 to 319 remain. Without clipping, column 320 would land at column 0 of row 6, which
  // the loop below would catch.
  EXPECT_EQ(lit.size(), 20u);
  for (auto [x, y] : lit) {
    EXPECT_EQ(y, 5);
    EXPECT_GE(x, 300);
  }
}

TEST_F(ScreenTest, FilledBoxLeavesTheBottomRowOut) {
  // The same box with its corners swapped must fill the same 6 columns by 4 rows, 24 pixels.
  for (auto [x0, y0, x1, y1] : {LineCase{5, 5, 10, 9}, LineCase{10, 9, 5, 5}}) {
    screen.Clear(0);
    screen.Box(x0, y0, x1, y1, 4, 1);
    const auto lit = Lit(screen.graphBuffer, 4);
    EXPECT_EQ(lit.size(), 24u);
    for (auto [x, y] : lit) {
      EXPECT_TRUE(x >= 5 && x <= 10 && y >= 5 && y <= 8) << x << "," << y;
    }
  }
  screen.Clear(0);
  // With the bottom row left out, a filled box one row high draws nothing.
  screen.Box(5, 5, 10, 5, 4, 1);
  EXPECT_TRUE(Lit(screen.graphBuffer, 4).empty());
}

TEST_F(ScreenTest, OutlineBoxIncludesBothCorners) {
  screen.Box(10, 9, 5, 5, 4, 0);
  const auto lit = Lit(screen.graphBuffer, 4);
  EXPECT_EQ(lit.size(), 18u);  // 2 x 6 columns + 2 x 3 inner rows
  for (Pixel corner : {Pixel{5, 5}, Pixel{10, 5}, Pixel{5, 9}, Pixel{10, 9}}) EXPECT_TRUE(lit.count(corner));
  EXPECT_FALSE(lit.count({7, 7}));
}

TEST_F(ScreenTest, ClosingFrameAtTheScreenEdgeStaysInside) {
  // The first frame of the closing effect reaches column 320 and row 200.
  screen.Box(0, 0, 320, 200, 3, 0);
  const auto lit = Lit(screen.graphBuffer, 3);
  EXPECT_EQ(lit.size(), 320u + 199u);  // the top row and the left side; right and bottom lie outside
  // The right side is dropped, not pulled in to column 319.
  EXPECT_FALSE(lit.count({319, 100}));
  EXPECT_TRUE(lit.count({0, 199}));
}

// Right and bottom are exclusive. copiedColumns is the width rounded down to a multiple of 4: 319
// - 1 = 318 gives 316, and 13 - 10 = 3 gives 0.
struct WindowCase {
  int left, top, right, bottom, copiedColumns;
};

TEST_F(ScreenTest, ShowWindowCopiesWholeFourByteUnits) {
  const WindowCase cases[] = {{0, 8, 320, 200, 320}, {1, 0, 319, 200, 316}, {10, 20, 13, 30, 0}, {16, 3, 40, 4, 24}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.left << "," << c.top << "," << c.right << "," << c.bottom);
    std::uint8_t* display = pc::DisplayMemory();
    // Wipes what the previous case copied, so only this window is counted.
    std::memset(display, 0, kSurfaceBytes);
    screen.Clear(77);
    screen.SetWindow(c.left, c.top, c.right, c.bottom);
    screen.ShowWindow();
    const auto lit = Lit(display, 77);
    EXPECT_EQ(static_cast<int>(lit.size()), c.copiedColumns * (c.bottom - c.top));
    for (auto [x, y] : lit) {
      ASSERT_TRUE(x >= c.left && x < c.left + c.copiedColumns && y >= c.top && y < c.bottom) << x << "," << y;
    }
  }
}

TEST_F(ScreenTest, ShowWindowIsACopyOnlyAndWaitsForNoRetrace) {
  screen.SetWindow(0, 8, 320, 200);
  const pc::Time before = pc::Machine::get().now();
  screen.ShowWindow();
  // Virtual time must not move at all; waiting for a retrace would advance it.
  EXPECT_EQ(pc::Machine::get().now(), before);
}

TEST_F(ScreenTest, WipeInBringsTheBufferOnInElevenRetraces) {
  // Values run from 1 to 251 and never equal the cleared display's 0, so a pixel the wipe misses
  // shows up. 251 doesn't divide the row width, so neighbouring rows differ too.
  for (int i = 0; i < kSurfaceBytes; ++i) screen.graphBuffer[i] = static_cast<std::uint8_t>(i % 251 + 1);
  std::memset(pc::DisplayMemory(), 0, kSurfaceBytes);
  const pc::Time before = pc::Machine::get().now();
  screen.WipeIn();
  // Elapsed timer ticks divided by the ticks in one frame at 70.09 Hz. The first wait may begin
  // partway through a frame, so eleven retraces can take little more than ten frames.
  const double frames = double(pc::Machine::get().now() - before) / (pc::kPitHz / 70.09);
  EXPECT_GT(frames, 10.0);
  EXPECT_LT(frames, 11.5);
  EXPECT_EQ(std::memcmp(pc::DisplayMemory(), screen.graphBuffer, kSurfaceBytes), 0);
}

using ScreenNoBuffer = support::MachineTest;

TEST_F(ScreenNoBuffer, WipeInClearsTheDisplayAtOnceAndDrawingGoesToTheDisplay) {
  pc::BiosSetVideoMode(0x13);
  Screen screen;
  std::memset(pc::DisplayMemory(), 9, kSurfaceBytes);
  const pc::Time before = pc::Machine::get().now();
  screen.WipeIn();
  // Less than a millisecond, so no retrace was waited for.
  EXPECT_LT(pc::Machine::get().now() - before, pc::kPitHz / 1000);
  const std::uint8_t* display = pc::DisplayMemory();
  EXPECT_TRUE(std::all_of(display, display + kSurfaceBytes, [](std::uint8_t b) { return b == 0; }));

  screen.SelectTarget(1);  // no buffer: the target stays on the display
  // The target number and the surface drawn on are separate: the number becomes 1 although pixels
  // still go to the display.
  EXPECT_EQ(screen.GetTarget(), 1);
  screen.PutPixel(3, 2, 55);
  EXPECT_EQ(display[2 * 320 + 3], 55);
  screen.Clear(8);  // does nothing without a buffer
  screen.ShowWindow();
  // Still 0 from the wipe, so neither call above changed this pixel.
  EXPECT_EQ(display[0], 0);
  EXPECT_EQ(screen.AllocBuffer(), 1);
  screen.PutPixel(4, 2, 56);  // still the display until selected again
  EXPECT_EQ(display[2 * 320 + 4], 56);
  // Only now does drawing move to the new buffer; AllocBuffer alone doesn't redirect it.
  screen.SelectTarget(1);
  screen.PutPixel(5, 2, 57);
  EXPECT_EQ(display[2 * 320 + 5], 0);
  EXPECT_EQ(screen.graphBuffer[2 * 320 + 5], 57);
  screen.SelectTarget(0);
  EXPECT_EQ(screen.Target(), pc::DisplayMemory());
}

using ScreenModes = support::MachineTest;

TEST_F(ScreenModes, GraphAndTextModeGoThroughTheBios) {
  Screen screen;
  screen.SetTextMode();  // safe before any graphics mode
  EXPECT_EQ(pc::BiosGetVideoMode(), 3);
  screen.SetGraphMode();
  EXPECT_EQ(pc::BiosGetVideoMode(), 0x13);
  // The text mode number is still held while graphics are on, and the next SetTextMode leads back
  // to it.
  EXPECT_EQ(screen.textMode, 3);
  screen.SetTextMode();
  EXPECT_EQ(pc::BiosGetVideoMode(), 3);
}

}  // namespace
