/*
 * Draws characters into display memory at a cursor kept for each page, and counts the ticks of the
 * day. Writing does not move the cursor: the caller places it with setCursor before each write.
 * Text mode stores character and attribute, while the graphics modes draw the glyph's pixels
 * through drawGlyph.
 */
#include "platform/services/BiosService.h"

#include "platform/board/Board.h"
#include "platform/services/Font.h"

namespace pc {

namespace {

struct Geometry {
  int columns;
  int rows;
  int cellHeight;
};

Geometry GeometryOf(int mode) {
  switch (mode) {
    case Vga::kModeGraphics: return {40, 25, 8};
    case Vga::kModeVga16: return {80, 30, 16};
    default: return {Vga::kTextColumns, Vga::kTextRows, 16};
  }
}
}  // namespace

void Bios::powerOn() { board_.setVector(0x08, &Bios::TimerHandler); }

// A mode the display refuses leaves the cursors alone; an accepted one sends the cursors of all
// pages to the top left.
void Bios::setVideoMode(int mode) {
  if (!board_.vga.setMode(mode)) return;
  cursor_.fill(Cursor{});
}

int Bios::videoMode() const { return board_.vga.mode(); }

// The page wraps at eight, so 9 means page 1. The position is stored unchecked; writeCharAttr
// tests it when it draws.
void Bios::setCursor(int page, int row, int column) {
  cursor_[static_cast<std::size_t>(page & 7)] = Cursor{row, column};
}

void Bios::writeCharAttr(unsigned char ch, int page, int attribute, int count) {
  const Cursor c = cursor_[static_cast<std::size_t>(page & 7)];
  const int mode = videoMode();
  const Geometry g = GeometryOf(mode);
  if (c.row < 0 || c.row >= g.rows || c.column < 0) return;
  // The run stops at the right edge and does not wrap: from column 78 of 80, a count of 5 writes
  // two cells. A count of zero or less writes nothing.
  int last = c.column + (count > 0 ? count : 0);
  if (last > g.columns) last = g.columns;
  for (int column = c.column; column < last; ++column) {
    if (mode == Vga::kModeText) {
      std::uint8_t* cell = board_.vga.text(page) + 2 * (Vga::kTextColumns * c.row + column);
      cell[0] = ch;
      cell[1] = static_cast<std::uint8_t>(attribute);
    } else if (page == 0) {
      drawGlyph(column, c.row, ch, attribute);
    }
  }
}

void Bios::drawGlyph(int cellX, int cellY, unsigned char ch, int attribute) {
  const int mode = videoMode();
  if (mode == Vga::kModeGraphics) {
    std::uint8_t* base = board_.vga.graphics() + Vga::kWidth * (cellY * 8) + cellX * 8;
    const std::uint8_t colour = static_cast<std::uint8_t>(attribute);
    for (int r = 0; r < 8; ++r) {
      const std::uint8_t bits = kFont8x8[ch][r];
      std::uint8_t* row = base + Vga::kWidth * r;
      for (int x = 0; x < 8; ++x) row[x] = (bits & (0x80 >> x)) ? colour : 0;
    }
  } else if (mode == Vga::kModeVga16) {
    std::uint8_t* base = board_.vga.vga16() + Vga::kVga16Width * (cellY * 16) + cellX * 8;
    const std::uint8_t colour = static_cast<std::uint8_t>(attribute & 0x0F);
    // Bit 7 of the attribute asks for XOR: set bits combine with the pixel and clear bits leave it
    // alone. Attribute 0x8F over a pixel of 7 gives 8. Without it the whole cell is overwritten,
    // with 0 as background.
    const bool xorMode = (attribute & 0x80) != 0;
    for (int r = 0; r < 16; ++r) {
      const std::uint8_t bits = kFont8x16[ch][r];
      std::uint8_t* row = base + Vga::kVga16Width * r;
      for (int x = 0; x < 8; ++x) {
        const bool set = (bits & (0x80 >> x)) != 0;
        if (xorMode) {
          if (set) row[x] = static_cast<std::uint8_t>((row[x] ^ colour) & 0x0F);
        } else {
          row[x] = set ? colour : 0;
        }
      }
    }
  }
}

bool Bios::takeMidnight() {
  bool passed = midnight_;
  midnight_ = false;
  return passed;
}

// Tick 0x1800AF is the last of the day; the next one restarts at 0 and raises the flag. Two
// midnights without a takeMidnight between them read as one.
void Bios::tick() {
  if (++ticks_ >= kTicksPerDay) {
    ticks_ = 0;
    midnight_ = true;
  }
}

}  // namespace pc
