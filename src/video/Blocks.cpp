#include "video/Blocks.h"

#include <cstring>

namespace {

// Stores of 4, 2 and 1 bytes without alignment demands: memcpy of a fixed
// size compiles to a single move.
inline void Store4(unsigned char* p, std::uint32_t v) { std::memcpy(p, &v, 4); }
inline void Store2(unsigned char* p, std::uint16_t v) { std::memcpy(p, &v, 2); }

}  // namespace

void FillBlock(void* dst, int colour, std::uint16_t n) {
  auto* p = static_cast<unsigned char*>(dst);
  const auto byte = static_cast<std::uint8_t>(static_cast<unsigned>(colour) & 0xFFu);
  const std::uint32_t word = byte * 0x01010101u;
  for (unsigned i = n / 4u; i > 0; --i, p += 4) Store4(p, word);
  if (n & 2u) {
    Store2(p, static_cast<std::uint16_t>(word));
    p += 2;
  }
  if (n & 1u) *p = byte;
}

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
