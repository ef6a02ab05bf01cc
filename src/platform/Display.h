#pragma once
// What the display shows: mode 13h memory, the text cells, and the frame
// pacing that holds a complete picture until the next vertical retrace.
#include <cstdint>
#include <vector>

namespace pc {

class Machine;

constexpr int kTextColumns = 80;
constexpr int kTextRows = 25;

// The 64000 bytes of mode 13h, pixel (x, y) at 320 * y + x.
std::uint8_t* DisplayMemory();
// A whole picture has been copied to display memory: the display shows it
// at the next vertical retrace; returns once it is shown.
void PresentFrame();
// The 80 x 25 text cells of `page`: cell (row, column) at 2 * (80 * row +
// column), character then attribute.
std::uint8_t* TextCells(int page = 0);

// A picture of what the display shows, 8-bit RGB, row by row.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // 3 * width * height
};

class Display {
 public:
  explicit Display(Machine& machine) : machine_(machine) {}
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;

  void presentFrame();
  std::uint64_t framesPresented() const { return frames_; }

  // Mode 13h at 320 x 200 through the DAC; text mode with the 8 x 16 font
  // at 640 x 400; mode 12h at 640 x 480.
  Picture snapshot() const;

 private:
  Machine& machine_;
  std::uint64_t frames_ = 0;
};

}  // namespace pc
