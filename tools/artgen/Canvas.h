#pragma once
// Drawing surfaces of artgen: a floating-point RGB canvas (components 0..63,
// the DAC's scale) and an indexed picture, with the palette they share.
#include <cstdint>
#include <string>
#include <vector>

struct Rgb {
  float r = 0, g = 0, b = 0;
};
Rgb Mix(Rgb a, Rgb b, float t);

// The palette: 256 entries of 6-bit components.
struct ArtPalette {
  std::uint8_t rgb[256][3] = {};
  void Set(int i, int r, int g, int b);
  Rgb Colour(int i) const { return {float(rgb[i][0]), float(rgb[i][1]), float(rgb[i][2])}; }
  // Fills entries first..first+count-1 with a straight ramp from a to b.
  void Ramp(int first, int count, Rgb a, Rgb b);
};

struct Indexed {
  int w, h;
  std::vector<std::uint8_t> px;
  Indexed(int w_, int h_, std::uint8_t fill) : w(w_), h(h_), px(std::size_t(w_) * h_, fill) {}
  std::uint8_t& at(int x, int y) { return px[std::size_t(y) * w + x]; }
  std::uint8_t get(int x, int y) const { return px[std::size_t(y) * w + x]; }
  void Put(int x, int y, std::uint8_t c) {
    if (x >= 0 && y >= 0 && x < w && y < h) at(x, y) = c;
  }
  void Fill(int x0, int y0, int x1, int y1, std::uint8_t c);  // inclusive
};

// Ordered-dither threshold in -0.5..0.5 for pixel (x, y) (8 x 8 Bayer).
float Bayer(int x, int y);

// The nearest of the given entries to c after an ordered-dither offset of
// strength (in 6-bit units) at (x, y).
std::uint8_t Nearest(const ArtPalette& pal, const std::vector<int>& entries, Rgb c, int x, int y, float strength);

// Index into a ramp of entries for t in 0..1, dithered at (x, y).
std::uint8_t RampPick(const std::vector<int>& ramp, float t, int x, int y);

std::vector<int> Range(int first, int count);

bool WritePng(const std::string& path, const Indexed& img, const ArtPalette& pal);
