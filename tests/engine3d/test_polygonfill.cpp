// Scan conversion and span fill: the edge walker against its closed form,
// the top-left fill rule on the two triangles and their other winding,
// shared edges, clipping to the viewport and malformed corner lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "engine3d/PolygonFill.h"
#include "support/FreshState.h"
#include "video/Screen.h"

namespace {

using Pixel = std::pair<int, int>;

// Pixels lit per row: row -> (first, last), each row one contiguous run.
using Rows = std::map<int, std::pair<int, int>>;

// Every test draws into the one global screen and reads the result back as a set of pixels, so
// order of drawing is lost and two fills can be compared with set operations. Fill clears first,
// so nothing from an earlier polygon leaks into its result; a test that calls FillPolygon or
// DrawSpans directly has to clear for itself.
class PolygonFillTest : public support::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    // The buffer must exist before Clear writes to it. A fatal failure here makes the framework
    // skip the test body, so no test reads an unallocated buffer.
    ASSERT_EQ(screen.AllocBuffer(), 1);
    screen.Clear(0);
  }
  // The colour must not be 0, which is what the cleared background holds: every untouched pixel
  // would count as lit.
  static std::set<Pixel> Lit(int colour = 5) {
    std::set<Pixel> lit;
    for (int y = 0; y < kSurfaceHeight; ++y)
      for (int x = 0; x < kSurfaceWidth; ++x)
        if (screen.graphBuffer[y * kSurfaceWidth + x] == colour) lit.insert({x, y});
    return lit;
  }
  static std::set<Pixel> Fill(const std::vector<ScreenPoint>& corners, int colour = 5) {
    screen.Clear(0);
    FillPolygon(Polygon{static_cast<std::int16_t>(corners.size()), corners.data()}, colour, 0, 0);
    return Lit(colour);
  }
  // Both ends are inclusive, as in Span, and a row whose last is below its first adds no pixel.
  static std::set<Pixel> FromRows(const Rows& rows) {
    std::set<Pixel> lit;
    for (auto [y, span] : rows)
      for (int x = span.first; x <= span.second; ++x) lit.insert({x, y});
    return lit;
  }
};

// Every order and winding of the same corners.
std::vector<std::vector<ScreenPoint>> Orders(std::vector<ScreenPoint> corners) {
  // Taken by value because the list is reversed in place for the second winding. Three corners
  // give six orders: three starting corners, each in both directions.
  std::vector<std::vector<ScreenPoint>> all;
  for (int reverse = 0; reverse < 2; ++reverse) {
    for (std::size_t r = 0; r < corners.size(); ++r) {
      std::vector<ScreenPoint> c;
      for (std::size_t i = 0; i < corners.size(); ++i) c.push_back(corners[(r + i) % corners.size()]);
      all.push_back(c);
    }
    std::reverse(corners.begin(), corners.end());
  }
  return all;
}

TEST(WalkEdge, MatchesTheRoundedUpClosedFormForEverySlope) {
  for (int height = 1; height <= 24; ++height) {
    for (int dx = -60; dx <= 60; ++dx) {
      for (int skipTop = 0; skipTop <= 1; ++skipTop) {
        // One guard entry lies on each side of the rows the cursor may use. The edge's x stays
        // within 40 to 160, so -7 can't be mistaken for a written value.
        std::vector<Span> spans(height + 2, Span{-7, -7});
        SpanCursor cursor{spans.data() + 1, spans.data() + 1 + height};
        const int x1 = 100, y1 = 30;
        WalkEdge(x1, y1, x1 + dx, y1 + height, 1, skipTop, cursor);
        // A skipped top row leaves no hole: row i lands in entry i - skipTop, so the list is one
        // shorter.
        const int written = height - skipTop;
        ASSERT_EQ(cursor.next, spans.data() + 1 + written);
        for (int i = skipTop; i < height; ++i) {
          // x1 + ceil(i * dx / height) for either sign of dx.
          const int num = i * dx;
          // Integer division truncates towards zero, which already rounds a negative quotient up.
          // With height 3, a num of 5 gives 7 / 3 = 2 and a num of -5 gives -(5 / 3) = -1.
          const int ceil = num >= 0 ? (num + height - 1) / height : -((-num) / height);
          ASSERT_EQ(spans[1 + i - skipTop].first, x1 + ceil) << "dx=" << dx << " h=" << height << " i=" << i;
          ASSERT_EQ(spans[1 + i - skipTop].last, -7);
        }
        ASSERT_EQ(spans[0].first, -7);
        ASSERT_EQ(spans[1 + written].first, -7);
      }
    }
  }
}

TEST(WalkEdge, RightEndsGoIntoLastAndFlatEdgesWriteNothing) {
  Span spans[4] = {{1, 1}, {1, 1}, {1, 1}, {1, 1}};
  SpanCursor cursor{spans, spans + 4};
  WalkEdge(10, 5, 20, 5, 0, 0, cursor);  // no height
  WalkEdge(10, 9, 20, 5, 0, 0, cursor);  // upwards
  EXPECT_EQ(cursor.next, spans);
  // Rows 5 and 6 are written and end row 7 is not. The x values go in as they are, 10 and 11; the
  // pixel that the fill rule takes off the right side is not taken off here.
  WalkEdge(10, 5, 12, 7, 0, 0, cursor);
  EXPECT_EQ(cursor.next, spans + 2);
  EXPECT_EQ(spans[0].last, 10);
  EXPECT_EQ(spans[1].last, 11);
  EXPECT_EQ(spans[0].first, 1);
}

TEST(WalkEdge, NeverWritesPastTheEndOfItsList) {
  Span spans[3] = {{0, 0}, {0, 0}, {0, 0}};
  SpanCursor cursor{spans, spans + 2};
  // The edge is 40 rows high but the list holds two; the third entry is the guard behind its end.
  WalkEdge(0, 0, 50, 40, 1, 0, cursor);
  EXPECT_EQ(cursor.next, spans + 2);
  EXPECT_EQ(spans[2].first, 0);
}

TEST_F(PolygonFillTest, FlatTopTriangleFillsRows20To39InEveryOrder) {
  Rows rows;
  // The slanted edge is at x = 60 - y and its own pixel is left out, so row 20 runs from 20 to 39
  // and row 39 is the single pixel 20. Row 40, the bottom, is not drawn.
  for (int y = 20; y <= 39; ++y) rows[y] = {20, 59 - y};
  const auto expected = FromRows(rows);
  EXPECT_TRUE(expected.count({39, 20}));
  EXPECT_TRUE(expected.count({20, 39}));
  for (const auto& order : Orders({{20, 20}, {40, 20}, {20, 40}})) EXPECT_EQ(Fill(order), expected);
}

TEST_F(PolygonFillTest, PointedTopTriangleLeavesItsTopRowOutInEveryOrder) {
  Rows rows;
  // The sides are at 30 - (y - 10) and 30 + (y - 10), the right one exclusive. At the apex, row
  // 10, that would be 30 to 29, an empty run.
  for (int y = 11; y <= 19; ++y) rows[y] = {30 - (y - 10), 29 + (y - 10)};
  EXPECT_EQ(rows[11], (std::pair{29, 30}));
  EXPECT_EQ(rows[19], (std::pair{21, 38}));
  const auto expected = FromRows(rows);
  for (const auto& order : Orders({{30, 10}, {40, 20}, {20, 20}})) EXPECT_EQ(Fill(order), expected);
}

TEST_F(PolygonFillTest, ZeroHeightAndOneRowPointedPolygonsDrawNothing) {
  EXPECT_TRUE(Fill({{20, 50}, {60, 50}, {90, 50}}).empty());
  // The only row above the excluded bottom is the apex row, which is empty.
  EXPECT_TRUE(Fill({{30, 50}, {40, 51}, {20, 51}}).empty());
  EXPECT_TRUE(Fill({}).empty());
}

TEST_F(PolygonFillTest, FacesSharingAnEdgeNeitherOverlapNorLeaveGaps) {
  struct Quad {
    ScreenPoint a, b, c, d;
  };
  // Each quad is cut along a-c, which the two triangles walk in opposite directions. In the second
  // and fourth quads that diagonal has slope 1 and passes exactly through pixels, where a wrong
  // tie rule would show.
  const Quad quads[] = {{{30, 30}, {90, 40}, {80, 100}, {25, 70}},
                        {{100, 20}, {140, 20}, {140, 60}, {100, 60}},
                        {{200, 50}, {260, 52}, {250, 150}, {190, 120}},
                        {{50, 120}, {53, 121}, {120, 190}, {40, 160}}};
  for (const auto& q : quads) {
    const auto whole = Fill({q.a, q.b, q.c, q.d});
    const auto first = Fill({q.a, q.b, q.c});
    const auto second = Fill({q.a, q.c, q.d});
    for (const auto& p : first) EXPECT_FALSE(second.count(p)) << p.first << "," << p.second;
    std::set<Pixel> both = first;
    both.insert(second.begin(), second.end());
    EXPECT_EQ(both, whole);
  }
}

TEST_F(PolygonFillTest, OffsetsMoveThePolygon) {
  screen.Clear(0);
  const std::vector<ScreenPoint> c{{20, 20}, {40, 20}, {20, 40}};
  FillPolygon(Polygon{3, c.data()}, 5, 7, 3);
  std::set<Pixel> moved;
  for (auto [x, y] : Fill(c)) moved.insert({x + 7, y + 3});
  // Fill has left the unmoved triangle in the buffer, and Lit would count it too.
  screen.Clear(0);
  FillPolygon(Polygon{3, c.data()}, 5, 7, 3);
  EXPECT_EQ(Lit(), moved);
}

// The first span belongs to topRow and each following one to the next row down. Empty expected
// rows mean that nothing may be lit.
struct SpanCase {
  int topRow;
  std::vector<Span> spans;
  Rows expected;
};

TEST_F(PolygonFillTest, DrawSpansClipsToTheViewport) {
  // The viewport is columns 12 to 315 and rows 8 to 199. Rows clipped at the top still use up
  // their spans: starting at row 6, the first two are dropped and row 8 gets the third, 20 to 23.
  const SpanCase cases[] = {
      {100, {{5, 400}}, {{100, {12, 315}}}},
      {100, {{320, 330}}, {}},
      {100, {{12, 315}}, {{100, {12, 315}}}},
      {100, {{316, 316}}, {}},
      {100, {{11, 11}}, {}},
      {100, {{40, 39}}, {}},
      {6, {{20, 21}, {20, 22}, {20, 23}}, {{8, {20, 23}}}},
      {198, {{20, 21}, {20, 22}, {20, 23}}, {{198, {20, 21}}, {199, {20, 22}}}},
      {2, {{1, 1}, {1, 1}}, {}},
      {200, {{20, 30}}, {}},
  };
  for (const auto& c : cases) {
    screen.Clear(0);
    std::vector<Span> spans = c.spans;
    // Only the low byte of the colour reaches the buffer: 0x105 is read back as 5.
    DrawSpans(SpanList{static_cast<std::int16_t>(spans.size()), static_cast<std::int16_t>(c.topRow), spans.data()},
              0x105);
    EXPECT_EQ(Lit(5), FromRows(c.expected))
        << "top row " << c.topRow << ", first span " << c.spans[0].first << ".." << c.spans[0].last;
  }
}

TEST_F(PolygonFillTest, TallPolygonIsDrawnInRows8To199Only) {
  const auto lit = Fill({{100, -50}, {200, 300}, {20, 300}});
  // Without a lit pixel the loop would check nothing and leave minY and maxY at their starting
  // values.
  ASSERT_FALSE(lit.empty());
  int minY = 1000, maxY = -1;
  for (auto [x, y] : lit) {
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
    ASSERT_GE(x, 12);
    ASSERT_LT(x, 316);
  }
  EXPECT_EQ(minY, 8);
  EXPECT_EQ(maxY, 199);
}

TEST_F(PolygonFillTest, ChainsThatAreNotMonotoneStayInsideTheSpanList) {
  // Zigzags, repeated corners and self-crossing outlines, small and tall
  // (the tall ones need a span list of their own).
  const std::vector<std::vector<ScreenPoint>> shapes = {
      {{50, 20}, {90, 60}, {60, 40}, {95, 120}, {40, 100}, {70, 70}},
      {{50, 20}, {90, 60}, {50, 20}, {20, 60}},
      {{10, 10}, {100, 100}, {100, 10}, {10, 100}},
      {{160, -900}, {300, 900}, {160, -800}, {20, 900}, {160, 850}},
      {{5, 5}, {5, 5}, {5, 5}, {50, 5}, {5, 50}},
      {{300, 10}, {-3000, 20000}, {310, 199}, {-20000, 30000}, {320, -30000}},
  };
  for (const auto& shape : shapes)
    for (const auto& order : Orders(shape)) {
      // Only the bounds are checked, not the shape, and an order that draws nothing passes as
      // well.
      const auto lit = Fill(order);
      for (auto [x, y] : lit) {
        ASSERT_TRUE(x >= 12 && x < 316 && y >= 8 && y < 200) << x << "," << y;
      }
    }
}

}  // namespace
