#pragma once
// What the display shows: mode 13h memory, the text cells, and the frame
// pacing that holds a complete picture until the next vertical retrace.
#include <cstdint>
#include <vector>
#include "platform/board/Clock.h"
#include "platform/dos/Display.h"

namespace pc {

class Board;
class FrontendSlot;

// A picture of what the display shows, 8-bit RGB, row by row.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // 3 * width * height
};

class Display {
 public:
  Display(Board& board, FrontendSlot& frontend) : board_(board), frontend_(frontend) {}
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;

  void presentFrame();
  std::uint64_t framesPresented() const { return frames_; }
  // The moment the program last marked a picture complete (before the wait
  // for the retrace that shows it).
  Time completedAt() const { return completedAt_; }

  // What the display shows, 8-bit RGB (DisplayPicture.h: mode 13h at
  // 320 x 200 through the DAC; text mode with the 8 x 16 font at 640 x 400;
  // mode 12h at 640 x 480).
  Picture snapshot() const;

 private:
  Board& board_;
  FrontendSlot& frontend_;
  std::uint64_t frames_ = 0;
  Time completedAt_ = 0;
};

}  // namespace pc
