#pragma once
// Display memory as a DOS program reaches it: the 64000 bytes of mode 13h
// at segment A000h, the text cells, and the picture-complete call that
// holds a finished picture until the next vertical retrace.
#include <cstdint>

namespace pc {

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

}  // namespace pc
