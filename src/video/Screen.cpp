/*
 * Draws on 320 x 200 surfaces of one byte per pixel: the display's memory or an off-screen buffer
 * with the same layout. PutPixel, Line and Box ask Target for the surface on each call, while
 * Clear and ShowWindow work with the buffer whatever the target is. A buffered frame therefore
 * runs AllocBuffer, SelectTarget(1), the drawing calls, then ShowWindow or WipeIn. Line keeps its
 * pen in member fields that the run methods advance, so one Screen can draw only one line at a
 * time.
 */
#include "video/Screen.h"

#include <new>
#include <utility>

#include "platform/dos/Bios.h"
#include "platform/dos/Display.h"
#include "platform/dos/Ports.h"
#include "video/Palette.h"

Screen screen;

void ResetVideo() {
  screen.Reset();
  palette = Palette{};
}

namespace {

constexpr std::uint16_t kInputStatus = 0x3DA;
constexpr std::uint8_t kRetraceBit = 0x08;

std::uint8_t LowByte(int colour) { return static_cast<std::uint8_t>(static_cast<unsigned>(colour) & 0xFFu); }

// Waits for the start of a vertical retrace: bit 3 of the input status
// register clear, then set.
void WaitRetraceStart() {
  // A retrace already under way is let pass first; otherwise two calls in quick succession could
  // both return within the same retrace.
  while (pc::inp(kInputStatus) & kRetraceBit) {
  }
  while (!(pc::inp(kInputStatus) & kRetraceBit)) {
  }
}

int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

Screen::Screen() = default;

Screen::~Screen() { delete[] graphBuffer; }

// target and lineSurface_ may point into the freed buffer, so they are nulled with it.
void Screen::Reset() {
  delete[] graphBuffer;
  graphBuffer = nullptr;
  target = nullptr;
  textMode = 3;
  left = 0;
  top = 0;
  right = kSurfaceWidth;
  bottom = kSurfaceHeight;
  useBuffer = 0;
  runProc = &Screen::HorizontalRun;
  lineSurface_ = nullptr;
  penX_ = 0;
  penY_ = 0;
  penStep_ = 1;
}

// A second call keeps the existing buffer and its picture. A new block is not initialised, so it
// needs a Clear or a full redraw before it is shown.
int Screen::AllocBuffer() {
  if (!graphBuffer) graphBuffer = new (std::nothrow) std::uint8_t[kSurfaceBytes];
  return graphBuffer ? 1 : 0;
}

void Screen::SetGraphMode() {
  textMode = 3;
  pc::BiosSetVideoMode(0x13);
}

void Screen::SetTextMode() { pc::BiosSetVideoMode(textMode); }

void Screen::SetWindow(int l, int t, int r, int b) {
  left = static_cast<std::int16_t>(l);
  top = static_cast<std::int16_t>(t);
  right = static_cast<std::int16_t>(r);
  bottom = static_cast<std::int16_t>(b);
}

// Without a buffer, 1 still leaves target null and drawing goes to the display, although GetTarget
// reports 1. Select again after AllocBuffer.
void Screen::SelectTarget(int which) {
  useBuffer = static_cast<std::int16_t>(which);
  target = (which == 1 && graphBuffer) ? graphBuffer : nullptr;
}

std::uint8_t* Screen::Target() const { return target ? target : pc::DisplayMemory(); }

void Screen::Clear(int colour) {
  if (graphBuffer) FillBlock(graphBuffer, colour, kSurfaceBytes);
}

void Screen::ShowWindow() {
  if (!graphBuffer) return;
  // A window reaching past the surface is cut to it, so the copy never
  // leaves the 64000 bytes of either side.
  const int l = Clamp(left, 0, kSurfaceWidth);
  const int r = Clamp(right, 0, kSurfaceWidth);
  const int t = Clamp(top, 0, kSurfaceHeight);
  const int b = Clamp(bottom, 0, kSurfaceHeight);
  // A window from 10 to 320 is 310 wide and copies 308 columns, leaving out 318 and 319. An
  // inverted window gives no positive width and copies nothing.
  const int width = (r - l) / 4 * 4;
  if (width > 0 && b > t) {
    const int o = t * kSurfaceWidth + l;
    BlitRows(pc::DisplayMemory() + o, graphBuffer + o, t, b, width);
  }
}

void Screen::Plot(std::uint8_t* surface, int x, int y, std::uint8_t colour) const {
  if (x >= 0 && x < kSurfaceWidth && y >= 0 && y < kSurfaceHeight) surface[y * kSurfaceWidth + x] = colour;
}

void Screen::PutPixel(int x, int y, int colour) { Plot(Target(), x, y, LowByte(colour)); }

// The pen moves on even where Plot drops the pixel, so a line partly off the surface keeps its
// shape.
void Screen::HorizontalRun(int count, int colour) {
  const std::uint8_t c = LowByte(colour);
  for (int i = 0; i < count; ++i) {
    Plot(lineSurface_, penX_, penY_, c);
    penX_ += penStep_;
  }
  ++penY_;
}

void Screen::VerticalRun(int count, int colour) {
  const std::uint8_t c = LowByte(colour);
  for (int i = 0; i < count; ++i) {
    Plot(lineSurface_, penX_, penY_, c);
    ++penY_;
  }
  penX_ += penStep_;
}

void Screen::Line(int x0, int y0, int x1, int y1, int colour) {
  // The run methods only step down, so the upper end point must come first; penStep_ carries the
  // horizontal direction.
  if (y0 > y1) {
    std::swap(x0, x1);
    std::swap(y0, y1);
  }
  lineSurface_ = Target();
  penX_ = x0;
  penY_ = y0;
  int dx = x1 - x0;
  penStep_ = 1;
  if (dx < 0) {
    penStep_ = -1;
    dx = -dx;
  }
  const int dy = y1 - y0;
  const std::uint8_t c = LowByte(colour);

  // Level and upright lines must leave here, since the shorter length is the divisor below.
  if (dx == 0) {
    for (int i = 0; i <= dy; ++i) Plot(lineSurface_, penX_, penY_ + i, c);
    return;
  }
  if (dy == 0) {
    for (int i = 0; i <= dx; ++i) Plot(lineSurface_, penX_ + i * penStep_, penY_, c);
    return;
  }
  if (dx == dy) {
    for (int i = 0; i <= dx; ++i) Plot(lineSurface_, penX_ + i * penStep_, penY_ + i, c);
    return;
  }

  int longLen = dx, shortLen = dy;
  runProc = &Screen::HorizontalRun;
  if (dx < dy) {
    runProc = &Screen::VerticalRun;
    longLen = dy;
    shortLen = dx;
  }
  const int whole = longLen / shortLen;
  const int rest = longLen % shortLen;
  const int adjustUp = 2 * rest;
  const int adjustDown = 2 * shortLen;
  // The error counts in units where adjustDown is one pixel, which keeps the arithmetic in
  // integers. The end runs are about half a run each; an odd whole splits unevenly, hence the half
  // pixel, shortLen, added below.
  int error = rest - 2 * shortLen;
  int first = whole / 2 + 1;
  const int last = first;
  // For 8 across and 2 down the runs are 2, 4 and 3, the 9 pixels needed; without this step there
  // would be 10.
  if (adjustUp == 0 && whole % 2 == 0) --first;
  if (whole % 2 != 0) error += shortLen;

  (this->*runProc)(first, colour);
  // For 10 across and 3 down the error starts at -2, goes to 0 and then 2, so the middle runs are
  // 3 and 4. With end runs of 2 that makes 11 pixels.
  for (int i = 0; i < shortLen - 1; ++i) {
    int run = whole;
    error += adjustUp;
    if (error > 0) {
      ++run;
      error -= adjustDown;
    }
    (this->*runProc)(run, colour);
  }
  (this->*runProc)(last, colour);
}

void Screen::Box(int x0, int y0, int x1, int y1, int colour, int filled) {
  if (x0 > x1) std::swap(x0, x1);
  if (y0 > y1) std::swap(y0, y1);
  if (!filled) {
    Line(x0, y0, x1, y0, colour);
    Line(x0, y0, x0, y1, colour);
    Line(x0, y1, x1, y1, colour);
    Line(x1, y0, x1, y1, colour);
    return;
  }
  // Rows and columns outside the surface are cut off.
  std::uint8_t* surface = Target();
  // The limits differ so that a box wholly off one side comes out empty: columns 330 to 340 become
  // 320 to 319. Equal limits would paint a strip at the edge.
  const int cx0 = Clamp(x0, 0, kSurfaceWidth);
  const int cx1 = Clamp(x1, -1, kSurfaceWidth - 1);
  const int ry0 = Clamp(y0, 0, kSurfaceHeight);
  const int ry1 = Clamp(y1, 0, kSurfaceHeight);
  if (cx1 < cx0) return;
  for (int y = ry0; y < ry1; ++y)
    FillBlock(surface + y * kSurfaceWidth + cx0, colour, static_cast<std::uint16_t>(cx1 - cx0 + 1));
}

void Screen::WipeIn() {
  std::uint8_t* display = pc::DisplayMemory();
  for (int s = 0; s <= 10; ++s) {
    if (graphBuffer) WaitRetraceStart();
    for (int k = 0; k < 16; ++k) {
      // Stripe k spans columns 20k - 1 to 20k + 19, sharing its first with the stripe before; for
      // k = 0 that is -1, which is skipped.
      const int centre = 20 * k + 9;
      for (int column : {centre + s, centre - s}) {
        if (column < 0 || column >= kSurfaceWidth) continue;
        for (int y = 0; y < kSurfaceHeight; ++y) {
          const int o = y * kSurfaceWidth + column;
          display[o] = graphBuffer ? graphBuffer[o] : 0;
        }
      }
    }
  }
}
