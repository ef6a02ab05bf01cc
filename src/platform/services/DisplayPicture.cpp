/*
 * Turns display memory into rows of palette indices and supplies the size and colours to go with
 * them. Each function reads the display's mode anew, so the three results belong together only
 * while the mode stays the same between calls.
 */
#include "platform/services/DisplayPicture.h"

#include <cstddef>

#include "platform/services/Font.h"

namespace pc {

PictureSize PictureSizeOf(const Vga& vga) {
  switch (vga.mode()) {
    case Vga::kModeGraphics: return {Vga::kWidth, Vga::kHeight};
    case Vga::kModeVga16: return {Vga::kVga16Width, Vga::kVga16Height};
    default: return {8 * Vga::kTextColumns, 16 * Vga::kTextRows};
  }
}

// Outside mode 13h only the EGA entries are filled and the rest of `out` is left as it was.
int PicturePalette(const Vga& vga, std::array<Rgb8, 256>& out) {
  if (vga.mode() == Vga::kModeGraphics) {
    for (int i = 0; i < 256; ++i) out[static_cast<std::size_t>(i)] = ExpandDacColour(vga.dac(i));
    return 256;
  }
  const auto& ega = Vga::EgaPalette();
  for (std::size_t i = 0; i < ega.size(); ++i) out[i] = ExpandDacColour(ega[i]);
  return static_cast<int>(ega.size());
}

// `y` is not checked and must lie within the picture's height. A row made in `scratch` lasts until
// the next call that uses the same buffer.
const std::uint8_t* PictureRow(const Vga& vga, int y, std::uint8_t* scratch) {
  if (vga.mode() == Vga::kModeGraphics) return vga.graphics() + static_cast<std::ptrdiff_t>(y) * Vga::kWidth;
  if (vga.mode() == Vga::kModeVga16) {
    const std::uint8_t* src = vga.vga16() + static_cast<std::ptrdiff_t>(y) * Vga::kVga16Width;
    // The mask keeps each index inside the 16-colour palette.
    for (int x = 0; x < Vga::kVga16Width; ++x) scratch[x] = src[x] & 0x0F;
    return scratch;
  }
  // Text: the cells of page 0, each the 8 x 16 glyph of its character in
  // the attribute's foreground (low nibble) on its background (bits 4-6;
  // bit 7, blink, is not shown).
  const std::uint8_t* cells = vga.text(0) + 2 * Vga::kTextColumns * (y / 16);
  const int glyphRow = y % 16;
  for (int column = 0; column < Vga::kTextColumns; ++column) {
    const std::uint8_t ch = cells[2 * column];
    const std::uint8_t attr = cells[2 * column + 1];
    // Attribute 0x9E gives foreground 14 on background 1.
    const std::uint8_t fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
    const std::uint8_t bits = kFont8x16[ch][glyphRow];
    std::uint8_t* out = scratch + 8 * column;
    for (int x = 0; x < 8; ++x) out[x] = (bits & (0x80 >> x)) ? fg : bg;
  }
  return scratch;
}

}  // namespace pc
