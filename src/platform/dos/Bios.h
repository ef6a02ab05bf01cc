#pragma once
// The BIOS calls a DOS program makes: the video service of interrupt 10h
// and the time of day of interrupt 1Ah.
#include <cstdint>

namespace pc {

// Function 00h: mode 3, 13h or 12h; clears the screen and reloads the DAC.
// Another mode number changes nothing.
void BiosSetVideoMode(int mode);
// Function 0Fh: the current mode.
int BiosGetVideoMode();
// Function 02h: row and column 0-based; page 0..7.
void BiosSetCursor(int page, int row, int column);
// Function 03h.
void BiosGetCursor(int page, int* row, int* column);
// Function 09h: writes `ch` `count` times from the cursor on, without
// moving the cursor. In text mode the cells get the character and the
// attribute. In mode 13h each character is an 8 x 8 glyph: set pixels in
// colour `attribute` (all eight bits), clear pixels in colour 0. In mode 12h
// the glyph is 8 x 16 in colour `attribute & 0Fh` on colour 0, or, with bit
// 7 of the attribute set, XORed onto the picture. Cells beyond the screen
// are not drawn.
void BiosWriteCharAttr(unsigned char ch, int page, int attribute, int count);
// Interrupt 1Ah function 0: ticks since midnight, 18.2 per second.
std::uint32_t BiosTicks();

}  // namespace pc
