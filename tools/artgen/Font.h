#pragma once
// PSF console fonts (version 1 and 2, gzip-compressed), ASCII glyphs at
// their own codes, as in the Lat15 and default fonts.
#include <cstdint>
#include <string>
#include <vector>

struct Font {
  int w = 0, h = 0;
  std::vector<std::uint8_t> glyphs;  // count x bytesPerGlyph
  int bytesPerRow = 0, bytesPerGlyph = 0, count = 0;
  bool Load(const std::string& path);
  bool Pixel(unsigned char c, int x, int y) const;
  int TextWidth(const std::string& s) const { return int(s.size()) * w; }
};
