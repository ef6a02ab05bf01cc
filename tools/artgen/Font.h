#pragma once
// The console fonts artgen draws its lettering with, ASCII glyphs at their
// own codes, as in the Lat15 and default fonts.
#include <string>

#include "ConsoleFont.h"

struct Font {
  int w = 0, h = 0;
  ConsoleFont psf;
  bool Load(const std::string& path);
  bool Pixel(unsigned char c, int x, int y) const { return psf.Pixel(c, x, y); }
  int TextWidth(const std::string& s) const { return int(s.size()) * w; }
};
