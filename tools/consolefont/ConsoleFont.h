#pragma once
// A PSF console font as the system keeps them (version 1 or 2, usually
// gzip-compressed): the glyph bitmaps and, for a version 1 font with a
// Unicode table, the first glyph of each character.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct ConsoleFont {
  int width = 0;
  int height = 0;
  int glyphs = 0;
  int bytesPerRow = 0;
  int bytesPerGlyph = 0;
  std::vector<std::uint8_t> bitmaps;     // glyphs x bytesPerGlyph, top row first
  std::map<std::uint16_t, int> unicode;  // first glyph of each character

  // Whether pixel (x, y) of a glyph is set; false outside the glyph or the font.
  bool Pixel(int glyph, int x, int y) const;
};

// Reads a PSF font, compressed or not. False, with the reason in error,
// when the file cannot be read or is not a whole PSF font.
bool ReadConsoleFont(const std::string& path, ConsoleFont& font, std::string& error);
