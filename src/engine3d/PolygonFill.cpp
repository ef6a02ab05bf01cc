/*
 * Fills a polygon by splitting its outline at the top row into a left and a right chain of corners
 * and walking each down to the same bottom corner. Both walks go through one span list from its
 * start, the left one writing first and the right one last, so the cursor is rewound between them.
 * DrawSpans then clips the finished list and writes it to the graph buffer.
 */
#include "engine3d/PolygonFill.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#include "video/Blocks.h"
#include "video/Screen.h"

namespace {

// Span lists of polygons up to this many rows (every polygon that fits the
// screen) live on the stack; taller ones are allocated.
constexpr int kLocalSpans = 256;

inline std::int16_t To16(int v) { return static_cast<std::int16_t>(v); }

// In C++ the remainder takes the sign of the dividend, so stepping back from corner 0 leaves -1;
// adding n turns that into n - 1.
inline int Wrap(int i, int n) {
  i %= n;
  return i < 0 ? i + n : i;
}

}  // namespace

void WalkEdge(int x1, int y1, int x2, int y2, int leftEnd, int skipTop, SpanCursor& cursor) {
  const int height = y2 - y1;
  if (height <= 0) return;
  auto store = [&](int row, int x) {
    // A skipped row does not move the cursor, so the edge's second row lands in the list's first
    // span.
    if (row == 0 && skipTop == 1) return;
    if (cursor.next == cursor.end) return;
    if (leftEnd == 1)
      cursor.next->first = To16(x);
    else
      cursor.next->last = To16(x);
    ++cursor.next;
  };

  const int dx = x2 - x1;
  int x = x1;
  if (dx == 0) {
    for (int i = 0; i < height; ++i) store(i, x);
    return;
  }
  const int adv = dx > 0 ? 1 : -1;
  const int w = dx > 0 ? dx : -dx;
  // Stepping once error exceeds 0 rounds up in both directions: a rising x starts at 0, a falling
  // one at 1 - height, so that it moves only after a full height has accumulated. Over 4 rows, dx
  // 2 gives the offsets 0, 1, 1, 2 and dx -2 gives 0, 0, -1, -1.
  int error = dx > 0 ? 0 : 1 - height;
  if (w == height) {
    for (int i = 0; i < height; ++i, x += adv) store(i, x);
  } else if (w > height) {
    const int whole = w / height;
    const int rest = w % height;
    for (int i = 0; i < height; ++i) {
      store(i, x);
      x += whole * adv;
      error += rest;
      if (error > 0) {
        x += adv;
        error -= height;
      }
    }
  } else {
    for (int i = 0; i < height; ++i) {
      store(i, x);
      error += w;
      if (error > 0) {
        x += adv;
        error -= height;
      }
    }
  }
}

void DrawSpans(const SpanList& list, int colour) {
  std::uint8_t* buffer = screen.graphBuffer;
  if (!buffer) return;
  int rows = list.rows;
  if (rows <= 0) return;
  int y = list.topRow;
  const Span* span = list.spans;
  if (y < SpanClip.top) {
    const int skip = SpanClip.top - y;
    if (skip >= rows) return;
    rows -= skip;
    span += skip;
    y = SpanClip.top;
  }
  if (y + rows > SpanClip.bottom) {
    rows = SpanClip.bottom - y;
    if (rows <= 0) return;
  }
  const auto byte = static_cast<std::uint8_t>(static_cast<unsigned>(colour) & 0xFFu);
  for (int r = 0; r < rows; ++r, ++y, ++span) {
    const int s = span->first < SpanClip.left ? SpanClip.left : span->first;
    const int e = span->last >= SpanClip.right ? SpanClip.right - 1 : span->last;
    // Catches rows wholly beside the clip and untouched {0, -1} spans, whose negative length would
    // wrap to a huge unsigned count.
    if (e < s) continue;
    FillBytes(buffer + kSurfaceWidth * y + s, byte, static_cast<unsigned>(e - s + 1));
  }
}

void FillPolygon(const Polygon& polygon, int colour, int xOffset, int yOffset) {
  const int n = polygon.cornerCount;
  if (n <= 0 || !polygon.corners) return;
  const ScreenPoint* p = polygon.corners;

  int top = 0, bottom = 0;
  int minY = p[0].y, maxY = p[0].y;
  for (int i = 1; i < n; ++i) {
    if (p[i].y < minY) {
      top = i;
      minY = p[i].y;
    } else if (p[i].y > maxY) {
      bottom = i;
      maxY = p[i].y;
    }
  }
  // Also keeps the two loops below finite: they look for a corner off row minY, which a level
  // polygon does not have.
  if (minY == maxY) return;

  // The ends of the top: the corners from left forward to right lie on
  // row minY.
  int right = top;
  while (p[right].y == minY) right = Wrap(right + 1, n);
  right = Wrap(right - 1, n);
  int left = top;
  while (p[left].y == minY) left = Wrap(left - 1, n);
  left = Wrap(left + 1, n);

  const int flat = p[left].x != p[right].x ? 1 : 0;
  int leftStep = -1;
  if (flat) {
    if (p[left].x > p[right].x) {
      leftStep = 1;
      const int t = left;
      left = right;
      right = t;
    }
  } else {
    // A pointed top has no width to compare, so the turn between its two edges decides: next at
    // (-1, 1) and prev at (1, 1) from the top give -2, so the forward neighbour lies on the left
    // and leftStep becomes 1.
    const int next = Wrap(right + 1, n);
    const int prev = Wrap(left - 1, n);
    const int ax = p[next].x - p[left].x, ay = p[next].y - p[left].y;
    const int bx = p[prev].x - p[left].x, by = p[prev].y - p[left].y;
    if (Cross32(ax, ay, bx, by) < 0) {
      leftStep = 1;
      const int t = left;
      left = right;
      right = t;
    }
  }

  // With minY 10 and maxY 20, a flat top gives 10 rows, 10 to 19, and a pointed one 9 rows, 11 to
  // 19.
  const int rows = maxY - minY - 1 + flat;
  if (rows <= 0) return;
  const int topRow = yOffset + minY + 1 - flat;

  Span local[kLocalSpans];  // trivially constructed: only `rows` entries are set
  Span* spans = local;
  if (rows > kLocalSpans) {
    spans = new (std::nothrow) Span[rows];
    if (!spans) {
      std::printf("Couldn't get memory\n");
      std::fflush(stdout);
      std::exit(1);
    }
  }
  // Every span starts empty, so rows that a malformed chain leaves out
  // draw nothing.
  for (int i = 0; i < rows; ++i) spans[i] = Span{0, -1};

  // Each chain steps at most n times: a corner list whose chains do not
  // meet at the bottom as they should still ends.
  SpanCursor cursor{spans, spans + rows};
  int cur = left, prev = left, skip = 1 - flat;
  for (int guard = 0; guard < n; ++guard) {
    cur = Wrap(cur + leftStep, n);
    WalkEdge(p[prev].x + xOffset, p[prev].y, p[cur].x + xOffset, p[cur].y, 1, skip, cursor);
    prev = cur;
    skip = 0;
    if (cur == bottom) break;
  }
  cursor = SpanCursor{spans, spans + rows};
  cur = prev = right;
  skip = 1 - flat;
  for (int guard = 0; guard < n; ++guard) {
    cur = Wrap(cur - leftStep, n);
    // One less than the edge's x because last is inclusive: edges at 20 and 30 fill pixels 20 to
    // 29.
    WalkEdge(p[prev].x + xOffset - 1, p[prev].y, p[cur].x + xOffset - 1, p[cur].y, 0, skip, cursor);
    prev = cur;
    skip = 0;
    if (cur == bottom) break;
  }

  DrawSpans(SpanList{To16(rows), To16(topRow), spans}, colour);
  if (spans != local) delete[] spans;
}
