#include "platform/services/DisplayService.h"

#include <cstring>

#include "platform/board/Board.h"
#include "platform/services/Font.h"
#include "platform/services/Frontend.h"

namespace pc {

namespace {
std::uint8_t Expand(std::uint8_t six) { return static_cast<std::uint8_t>((six & 0x3F) * 255 / 63); }

void PutRgb(std::uint8_t* out, const Rgb& c) {
  out[0] = Expand(c.r);
  out[1] = Expand(c.g);
  out[2] = Expand(c.b);
}
}  // namespace

void Display::presentFrame() {
  // The picture is complete: the display takes it at the next retrace.
  completedAt_ = board_.now();
  board_.advanceTo(board_.vga.nextRetraceStart(board_.now()));
  ++frames_;
  frontend_.present();
  // A real-time frontend may have held the program past the retrace (to
  // start its next frame late, with fresh input) and left the clock where
  // it was: the clock catches up at the program's first call.
  board_.synchroniseAtNextCall();
}

Picture Display::snapshot() const {
  const Vga& vga = board_.vga;
  Picture p;
  if (vga.mode() == Vga::kModeGraphics) {
    p.width = Vga::kWidth;
    p.height = Vga::kHeight;
    p.rgb.resize(static_cast<std::size_t>(3 * p.width * p.height));
    const std::uint8_t* src = vga.graphics();
    std::uint8_t table[256][3];
    for (int c = 0; c < 256; ++c) PutRgb(table[c], vga.dac(c));
    for (std::size_t i = 0; i < Vga::kGraphicsBytes; ++i) std::memcpy(&p.rgb[3 * i], table[src[i]], 3);
  } else if (vga.mode() == Vga::kModeVga16) {
    p.width = Vga::kVga16Width;
    p.height = Vga::kVga16Height;
    p.rgb.resize(static_cast<std::size_t>(3 * p.width * p.height));
    const std::uint8_t* src = vga.vga16();
    std::uint8_t table[16][3];
    for (int c = 0; c < 16; ++c) PutRgb(table[c], Vga::EgaPalette()[static_cast<std::size_t>(c)]);
    for (std::size_t i = 0; i < static_cast<std::size_t>(p.width * p.height); ++i)
      std::memcpy(&p.rgb[3 * i], table[src[i] & 0x0F], 3);
  } else {
    p.width = kTextColumns * 8;
    p.height = kTextRows * 16;
    p.rgb.resize(static_cast<std::size_t>(3 * p.width * p.height));
    const std::uint8_t* cells = vga.text(0);
    const auto& ega = Vga::EgaPalette();
    for (int row = 0; row < kTextRows; ++row) {
      for (int column = 0; column < kTextColumns; ++column) {
        const std::uint8_t ch = cells[2 * (kTextColumns * row + column)];
        const std::uint8_t attr = cells[2 * (kTextColumns * row + column) + 1];
        std::uint8_t fg[3], bg[3];
        PutRgb(fg, ega[attr & 0x0F]);
        PutRgb(bg, ega[(attr >> 4) & 0x07]);
        for (int r = 0; r < 16; ++r) {
          const std::uint8_t bits = kFont8x16[ch][r];
          std::uint8_t* out = &p.rgb[3 * static_cast<std::size_t>((row * 16 + r) * p.width + column * 8)];
          for (int x = 0; x < 8; ++x) std::memcpy(out + 3 * x, (bits & (0x80 >> x)) ? fg : bg, 3);
        }
      }
    }
  }
  return p;
}

}  // namespace pc
