// What a screenshot of the flight shows, read from its pixels: the bars at
// the picture's edges and the marks of the stick display.
#pragma once

#include "SkyrigRun.h"

namespace e2e {

// Rows of column x in palette colour `colour`.
inline int ColumnRows(const Rgb& pic, int x, int colour) {
  const auto rgb = ColourOf(colour);
  int n = 0;
  for (int y = 0; y < pic.height; ++y) n += pic.is(x, y, rgb.data());
  return n;
}
inline int HeightBar(const Rgb& pic) { return ColumnRows(pic, 1, 52); }
inline int PowerBar(const Rgb& pic) { return ColumnRows(pic, 318, 118); }

// The column of the aileron mark of the stick display (row 50), -1 without.
inline int AileronMark(const Rgb& pic) {
  const auto mark = ColourOf(31);
  for (int x = 9; x <= 41; ++x)
    if (pic.is(x, 50, mark.data())) return x;
  return -1;
}
// The row of the elevator mark (column 25), -1 without.
inline int ElevatorMark(const Rgb& pic) {
  const auto mark = ColourOf(31);
  for (int y = 9; y <= 42; ++y)
    if (pic.is(24, y, mark.data())) return y;
  return -1;
}

}  // namespace e2e
