#pragma once
// Scan conversion of the convex polygons of the 3D objects into one
// horizontal span per row, and the span fill into the graph buffer.
//
// The fill follows a top-left convention: the bottom row of a polygon, the
// top row of a polygon whose top is a single point, and the rightmost pixel
// of each span are never drawn, so faces that share an edge neither overlap
// nor leave gaps.
#include <cstdint>

#include "engine3d/Object.h"

// A polygon in drawing order; either winding is accepted.
struct Polygon {
  std::int16_t cornerCount = 0;
  const ScreenPoint* corners = nullptr;
};

// Pixels first to last inclusive of one row; empty when last < first.
struct Span {
  std::int16_t first;
  std::int16_t last;
};

// One span per row from topRow downwards.
struct SpanList {
  std::int16_t rows = 0;
  std::int16_t topRow = 0;
  Span* spans = nullptr;
};

// The rectangle the span fill clips to; right and bottom are exclusive.
struct SpanClipRect {
  int left, top, right, bottom;
};
inline constexpr SpanClipRect SpanClip{12, 8, 316, 200};

// Where WalkEdge writes next, and the end of the span list it must not
// pass: a chain that is not monotone cannot write past the list.
struct SpanCursor {
  Span* next;
  Span* end;
};

// ax * by - ay * bx in 32-bit arithmetic that wraps: the winding of two
// edges on the screen (the back-face check and the pointed-top check).
inline std::int32_t Cross32(int ax, int ay, int bx, int by) {
  const std::uint32_t a = static_cast<std::uint32_t>(ax) * static_cast<std::uint32_t>(by);
  const std::uint32_t b = static_cast<std::uint32_t>(ay) * static_cast<std::uint32_t>(bx);
  return static_cast<std::int32_t>(a - b);
}

// Fills polygon with the low byte of colour; xOffset is added to every
// corner's x and yOffset to the first row.
void FillPolygon(const Polygon& polygon, int colour, int xOffset, int yOffset);

// Writes the x of the edge (x1, y1)-(x2, y2) for each of its rows y1 ..
// y2 - 1 into consecutive spans at cursor: into first when leftEnd is 1,
// into last otherwise. skipTop 1 leaves out the edge's first row. Row i
// gets exactly x1 + ceil(i * (x2 - x1) / (y2 - y1)). An edge that does not
// descend writes nothing.
void WalkEdge(int x1, int y1, int x2, int y2, int leftEnd, int skipTop, SpanCursor& cursor);

// Clips the spans to SpanClip and fills them into the graph buffer.
void DrawSpans(const SpanList& list, int colour);
