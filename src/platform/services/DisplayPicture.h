#pragma once
// What the display shows, as colours: the one conversion of display memory
// to a picture. Every pixel is an index into the mode's palette (mode 13h:
// the DAC's 256 colours; text mode and mode 12h: the 16 EGA colours), and
// the palette's 6-bit levels become 8-bit channels here and nowhere else.
// The screenshots, the video and the window all draw through DrawPicture,
// each in its own kind of pixel; the window scales the result itself.
//
// Sizes: mode 13h 320 x 200; text mode 640 x 400 (80 x 25 cells of the
// 8 x 16 font); mode 12h 640 x 480.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/board/Vga.h"

namespace pc {

// A colour in 8-bit channels.
struct Rgb8 {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb8&, const Rgb8&) = default;
};

// A DAC level (6 bits, the rest ignored) as an 8-bit channel: 0 stays 0,
// 63 becomes 255, evenly between, rounded down.
constexpr std::uint8_t ExpandDacLevel(std::uint8_t six) { return static_cast<std::uint8_t>((six & 0x3F) * 255 / 63); }
constexpr Rgb8 ExpandDacColour(const Rgb& c) {
  return Rgb8{ExpandDacLevel(c.r), ExpandDacLevel(c.g), ExpandDacLevel(c.b)};
}

struct PictureSize {
  int width = 0;
  int height = 0;
};

// The widest picture of any mode.
inline constexpr int kPictureMaxWidth = 640;

// The picture's size in the display's mode now.
PictureSize PictureSizeOf(const Vga& vga);

// The colours the picture's indices stand for, 8-bit: the DAC's 256 in
// mode 13h, the 16 EGA colours in the others. Returns how many there are.
int PicturePalette(const Vga& vga, std::array<Rgb8, 256>& out);

// Row `y` of the picture as palette indices, PictureSizeOf(vga).width of
// them: mode 13h's row straight from display memory; in the other modes
// the row is made in `scratch` (kPictureMaxWidth bytes).
const std::uint8_t* PictureRow(const Vga& vga, int y, std::uint8_t* scratch);

// The picture in pixels of the caller's kind, `colour` (Rgb8 -> Pixel)
// making each palette entry one: into `out`, rows `pitch` pixels apart;
// with `rows` (one flag a picture row) only the rows flagged are drawn.
template <class Pixel, class Colour>
void DrawPicture(const Vga& vga, Colour colour, Pixel* out, std::ptrdiff_t pitch,
                 const std::vector<bool>* rows = nullptr) {
  std::array<Rgb8, 256> palette;
  const int count = PicturePalette(vga, palette);
  std::array<Pixel, 256> pixels{};
  for (int i = 0; i < count; ++i) pixels[static_cast<std::size_t>(i)] = colour(palette[static_cast<std::size_t>(i)]);
  const PictureSize size = PictureSizeOf(vga);
  std::array<std::uint8_t, kPictureMaxWidth> scratch;
  for (int y = 0; y < size.height; ++y) {
    if (rows && !(*rows)[static_cast<std::size_t>(y)]) continue;
    const std::uint8_t* indices = PictureRow(vga, y, scratch.data());
    Pixel* row = out + static_cast<std::ptrdiff_t>(y) * pitch;
    for (int x = 0; x < size.width; ++x) row[x] = pixels[indices[x]];
  }
}

}  // namespace pc
