#include "video/Blocks.h"

#include <cstring>

void FillBlock(void* dst, int colour, std::uint16_t n) {
  FillBytes(static_cast<std::uint8_t*>(dst), static_cast<std::uint8_t>(static_cast<unsigned>(colour) & 0xFFu), n);
}

void FillLongRun(std::uint8_t* p, std::uint8_t byte, unsigned n) { std::memset(p, byte, n); }

void CopyBlock(void* dst, const void* src, std::uint16_t n) {
  auto* d = static_cast<unsigned char*>(dst);
  const auto* s = static_cast<const unsigned char*>(src);
  for (unsigned i = n / 4u; i > 0; --i, d += 4, s += 4) std::memcpy(d, s, 4);
  if (n & 2u) {
    std::memcpy(d, s, 2);
    d += 2;
    s += 2;
  }
  if (n & 1u) *d = *s;
}

void BlitRows(void* dst, const void* src, int top, int bottom, int width) {
  if (bottom <= top || width <= 0) return;
  auto* d = static_cast<unsigned char*>(dst);
  const auto* s = static_cast<const unsigned char*>(src);
  const int words = width / 4;
  const int rows = bottom - top;
  for (int row = 0; row < rows; ++row) {
    const int base = row * kSurfaceWidth;
    for (int i = 0; i < words; ++i) std::memcpy(d + base + 4 * i, s + base + 4 * i, 4);
  }
}
