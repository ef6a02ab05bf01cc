/*
 * Loads PSF console fonts of version 1 or 2, gzipped or plain, into one layout of packed bitmaps.
 * ReadConsoleFont takes the glyph count and sizes from the header, checks them against the length
 * of the data and copies the bitmaps. Pixel then relies on those fields to find a bit.
 */
#include "ConsoleFont.h"

#include <zlib.h>

namespace {

// The whole file, uncompressed (a plain file reads as it is).
bool ReadGzip(const std::string& path, std::vector<std::uint8_t>& out) {
  gzFile f = gzopen(path.c_str(), "rb");
  if (!f) return false;
  std::uint8_t buffer[8192];
  int n;
  while ((n = gzread(f, buffer, sizeof buffer)) > 0) out.insert(out.end(), buffer, buffer + n);
  gzclose(f);
  // 0 means the end was reached, a negative number an error; out may then hold part of the data.
  return n == 0;
}

// The version 1 Unicode table: for each glyph, 16-bit characters up to
// FFFFh; FFFEh starts sequences, which are skipped.
void ReadPsf1Table(const std::vector<std::uint8_t>& d, std::size_t at, ConsoleFont& font) {
  int glyph = 0;
  bool inSequence = false;
  while (glyph < font.glyphs && at + 1 < d.size()) {
    const auto v = static_cast<std::uint16_t>(d[at] | (d[at + 1] << 8));
    at += 2;
    if (v == 0xFFFF) {
      ++glyph;
      inSequence = false;
      continue;
    }
    if (v == 0xFFFE) {
      inSequence = true;
      continue;
    }
    // The words 0041 FFFE 0041 0301 FFFF map only the first 0041 to the glyph.
    if (!inSequence) font.unicode.emplace(v, glyph);
  }
}

}  // namespace

bool ConsoleFont::Pixel(int glyph, int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height || glyph < 0 || glyph >= glyphs) return false;
  // The highest bit is leftmost: x = 9 is bit 6 of the row's second byte.
  const std::uint8_t byte = bitmaps[static_cast<std::size_t>(glyph) * bytesPerGlyph +
                                    static_cast<std::size_t>(y) * bytesPerRow + static_cast<std::size_t>(x / 8)];
  return (byte >> (7 - x % 8)) & 1;
}

bool ReadConsoleFont(const std::string& path, ConsoleFont& font, std::string& error) {
  font = ConsoleFont{};
  std::vector<std::uint8_t> d;
  if (!ReadGzip(path, d)) {
    error = "cannot read " + path;
    return false;
  }
  // Little-endian. at + 3 has to lie within d, hence the test for 32 bytes ahead of the first
  // call.
  auto u32 = [&](std::size_t at) {
    return static_cast<std::uint32_t>(d[at] | d[at + 1] << 8 | d[at + 2] << 16 |
                                      static_cast<std::uint32_t>(d[at + 3]) << 24);
  };
  std::size_t start = 0;
  bool psf1Table = false;
  if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) {
    font.glyphs = (d[2] & 1) ? 512 : 256;
    font.height = d[3];
    font.width = 8;
    font.bytesPerRow = 1;
    font.bytesPerGlyph = font.height;
    psf1Table = (d[2] & 2) != 0;
    start = 4;
  } else if (d.size() >= 32 && u32(0) == 0x864ab572u) {
    start = u32(8);
    font.glyphs = static_cast<int>(u32(16));
    font.bytesPerGlyph = static_cast<int>(u32(20));
    font.height = static_cast<int>(u32(24));
    font.width = static_cast<int>(u32(28));
    font.bytesPerRow = (font.width + 7) / 8;
  } else {
    error = path + ": not a PSF font";
    return false;
  }
  const std::size_t bitmapBytes = static_cast<std::size_t>(font.glyphs) * static_cast<std::size_t>(font.bytesPerGlyph);
  // Comparing row bytes times height with the glyph size keeps Pixel's offset inside its glyph.
  // start is compared with the size before the subtraction, which would otherwise wrap round to a
  // huge number.
  if (font.glyphs <= 0 || font.height <= 0 || font.width <= 0 ||
      static_cast<std::size_t>(font.bytesPerRow) * static_cast<std::size_t>(font.height) >
          static_cast<std::size_t>(font.bytesPerGlyph) ||
      d.size() < start || d.size() - start < bitmapBytes) {
    error = path + ": truncated";
    return false;
  }
  font.bitmaps.assign(d.begin() + static_cast<long>(start), d.begin() + static_cast<long>(start + bitmapBytes));
  // Version 2 fonts leave unicode empty.
  if (psf1Table) ReadPsf1Table(d, start + bitmapBytes, font);
  return true;
}
