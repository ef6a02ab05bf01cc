#pragma once
// The mode-13h screen and the off-screen graph buffer the simulator draws
// each frame into. The Screen switches the display between mode 13h and text
// mode, knows which surface drawing goes to and offers the few primitives
// that are not polygons: pixel, line, box, clear, the copy of a window of
// the buffer to the display and the striped wipe.
#include <cstdint>

#include "video/Blocks.h"

class Screen {
 public:
  Screen();
  ~Screen();
  Screen(const Screen&) = delete;
  Screen& operator=(const Screen&) = delete;

  // Back to the state at program start: no graph buffer, text mode 3
  // remembered, the whole surface as the window, drawing on the display.
  void Reset();
  // Allocates the 64000-byte graph buffer: 1 on success, 0 without memory.
  int AllocBuffer();
  // Mode 13h through the BIOS; textMode becomes 3. The buffer is untouched.
  void SetGraphMode();
  // Back to BIOS text mode 3; safe at any time.
  void SetTextMode();
  // The window ShowWindow copies; right and bottom are exclusive.
  void SetWindow(int left, int top, int right, int bottom);
  // 1: draw into the graph buffer (when there is one); 0: on the display.
  void SelectTarget(int which);
  int GetTarget() const { return useBuffer; }
  // Fills the whole graph buffer (never the display); nothing without one.
  void Clear(int colour);
  // Copies the window from the graph buffer to the same place on the
  // display, four bytes at a time, the width truncated to a multiple of 4.
  // A copy only: whoever finishes the picture (a HUD line over it, say)
  // marks it complete with pc::PresentFrame().
  void ShowWindow();
  void PutPixel(int x, int y, int colour);
  // A line with both end points, drawn top to bottom in runs.
  void Line(int x0, int y0, int x1, int y1, int colour);
  // A rectangle outline (both corners included) or, filled, the rows
  // y0 .. y1 - 1 of columns x0 .. x1.
  void Box(int x0, int y0, int x1, int y1, int colour, int filled);
  // Brings the graph buffer onto the display in 16 stripes that open from
  // their centres over eleven retraces; without a buffer it clears the
  // display to colour 0 at once.
  void WipeIn();

  // The surface PutPixel, Line and Box draw on at this moment.
  std::uint8_t* Target() const;

  // A run of `count` pixels along the line's major axis, then one step
  // along the minor one.
  using RunProc = void (Screen::*)(int count, int colour);
  void HorizontalRun(int count, int colour);
  void VerticalRun(int count, int colour);

  std::uint8_t* graphBuffer = nullptr;
  // The graph buffer, or null for the display. The display is looked up at
  // each use because the virtual PC may be powered on anew (tests).
  std::uint8_t* target = nullptr;
  std::int16_t textMode = 3;
  std::int16_t left = 0, top = 0, right = kSurfaceWidth, bottom = kSurfaceHeight;
  std::int16_t useBuffer = 0;
  RunProc runProc = &Screen::HorizontalRun;

 private:
  // Writes one pixel of the current line and of Box; coordinates outside
  // the 320 x 200 surface are left out.
  void Plot(std::uint8_t* surface, int x, int y, std::uint8_t colour) const;

  // Pen of the line being drawn: position and horizontal step.
  std::uint8_t* lineSurface_ = nullptr;
  int penX_ = 0, penY_ = 0, penStep_ = 1;
};

// The program's one screen.
extern Screen screen;

// The video room as at program start: the screen reset (text mode, no
// graph buffer) and the palette all black. Touches no machine.
void ResetVideo();
