#include "Font.h"

#include <zlib.h>

bool Font::Load(const std::string& path) {
  gzFile f = gzopen(path.c_str(), "rb");
  if (!f) return false;
  std::vector<std::uint8_t> d;
  std::uint8_t buf[8192];
  int n;
  while ((n = gzread(f, buf, sizeof buf)) > 0) d.insert(d.end(), buf, buf + n);
  gzclose(f);
  auto u32 = [&](std::size_t at) { return std::uint32_t(d[at] | d[at + 1] << 8 | d[at + 2] << 16 | d[at + 3] << 24); };
  std::size_t start;
  if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) {
    count = (d[2] & 1) ? 512 : 256;
    h = d[3];
    w = 8;
    bytesPerRow = 1;
    bytesPerGlyph = h;
    start = 4;
  } else if (d.size() >= 32 && u32(0) == 0x864ab572u) {
    start = u32(8);
    count = int(u32(16));
    bytesPerGlyph = int(u32(20));
    h = int(u32(24));
    w = int(u32(28));
    bytesPerRow = (w + 7) / 8;
  } else {
    return false;
  }
  if (d.size() < start + std::size_t(count) * bytesPerGlyph) return false;
  glyphs.assign(d.begin() + long(start), d.begin() + long(start + std::size_t(count) * bytesPerGlyph));
  return true;
}

bool Font::Pixel(unsigned char c, int x, int y) const {
  if (x < 0 || y < 0 || x >= w || y >= h || c >= count) return false;
  std::uint8_t byte = glyphs[std::size_t(c) * bytesPerGlyph + std::size_t(y) * bytesPerRow + x / 8];
  return byte >> (7 - x % 8) & 1;
}
