/*
 * Runs a graphics session on top of the BIOS video mode: init switches to mode 12h, close goes
 * back to the mode saved before it. In between, drawing passes through ready(), which refuses
 * while no session is on, and lands in display memory through plot, one byte a pixel. Failures are
 * kept in result_ until takeResult reads them.
 */
#include "platform/services/BgiService.h"

#include <algorithm>
#include <cstdio>

#include "platform/board/Board.h"
#include "platform/dos/Bgi.h"
#include "platform/services/BiosService.h"
#include "platform/services/Frontend.h"

namespace pc {

// A null `driver` counts as DETECT, and a `mode` passed with DETECT is overwritten, not checked.
// On failure the video mode and the session stay as they were, and the error goes into *driver as
// well as result_.
void Bgi::init(int* driver, int* mode) {
  const int asked = driver ? *driver : DETECT;
  int result = grOk;
  if (asked != DETECT && asked != VGA) {
    result = grInvalidDriver;
  } else if (!frontend_.hasPicture()) {
    result = grNotDetected;  // no adapter with a picture to show
  } else if (asked == VGA && mode && *mode != VGAHI) {
    result = grInvalidMode;
  }
  result_ = result;
  if (result != grOk) {
    if (driver) *driver = result;
    return;
  }
  // A second init inside a session must not save mode 12h as the mode to return to, or close would
  // stay in graphics.
  if (!active_) previousMode_ = bios_.videoMode();
  bios_.setVideoMode(Vga::kModeVga16);
  active_ = true;
  colour_ = 15;
  if (driver) *driver = VGA;
  if (mode) *mode = VGAHI;
}

int Bgi::takeResult() {
  const int result = result_;
  result_ = grOk;
  return result;
}

bool Bgi::ready() {
  if (active_) return true;
  result_ = grNoInitGraph;
  return false;
}

void Bgi::setColour(int colour) {
  if (!ready()) return;
  colour_ = colour & 0x0F;
}

// Clips to the screen, so callers may pass any coordinates. Pixel (10, 2) is byte 2 * 640 + 10 =
// 1290.
void Bgi::plot(int x, int y, int colour) {
  if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return;
  board_.vga.vga16()[static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)] =
      static_cast<std::uint8_t>(colour & 0x0F);
}

void Bgi::putPixel(int x, int y, int colour) {
  if (!ready()) return;
  plot(x, y, colour);
}

void Bgi::rectangle(int left, int top, int right, int bottom) {
  if (!ready()) return;
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  // Only the part of each edge on the screen is walked.
  const int x0 = std::max(left, 0), x1 = std::min(right, kWidth - 1);
  const int y0 = std::max(top, 0), y1 = std::min(bottom, kHeight - 1);
  // An edge that is itself off the screen, such as top = -5, is dropped by plot's own check.
  for (int x = x0; x <= x1; ++x) {
    plot(x, top, colour_);
    plot(x, bottom, colour_);
  }
  for (int y = y0; y <= y1; ++y) {
    plot(left, y, colour_);
    plot(right, y, colour_);
  }
}

void Bgi::close() {
  if (!active_) {
    result_ = grNoInitGraph;
    return;
  }
  active_ = false;
  bios_.setVideoMode(previousMode_);
}

const char* Bgi::ErrorMessage(int code) {
  switch (code) {
    case grOk: return "No error";
    case grNoInitGraph: return "(BGI) graphics not installed (use initgraph)";
    case grNotDetected: return "Graphics hardware not detected";
    case grFileNotFound: return "Device driver file not found";
    case grInvalidDriver: return "Invalid device driver file";
    case grNoLoadMem: return "Not enough memory to load driver";
    case grNoScanMem: return "Out of memory in scan fill";
    case grNoFloodMem: return "Out of memory in flood fill";
    case grFontNotFound: return "Font file not found";
    case grNoFontMem: return "Not enough memory to load font";
    case grInvalidMode: return "Invalid graphics mode for selected driver";
    case grError: return "Graphics error";
    case grIOerror: return "Graphics I/O error";
    case grInvalidFont: return "Invalid font file";
    case grInvalidFontNum: return "Invalid font number";
    case grInvalidVersion: return "Invalid File Version Number";
    // The text is in one static buffer, so the next unknown code overwrites what an earlier call
    // returned.
    default: {
      static char unknown[40];
      std::snprintf(unknown, sizeof unknown, "Graphics error #%d", code);
      return unknown;
    }
  }
}

}  // namespace pc
