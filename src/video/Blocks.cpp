#include "video/Blocks.h"

#include <cstring>

void FillLongRun(std::uint8_t* p, std::uint8_t byte, unsigned n) { std::memset(p, byte, n); }

// The bytes that land are those of the four-byte, two-byte and one-byte
// stages; the C library moves them with the widest stores the host has.
void CopyBlock(void* dst, const void* src, std::uint16_t n) { std::memcpy(dst, src, n); }

void BlitRows(void* dst, const void* src, int top, int bottom, int width) {
  if (bottom <= top || width <= 0) return;
  auto* d = static_cast<unsigned char*>(dst);
  const auto* s = static_cast<const unsigned char*>(src);
  const auto rowBytes = static_cast<std::size_t>(width / 4 * 4);
  if (rowBytes == kSurfaceWidth) {  // whole rows lie end to end: one move
    std::memcpy(d, s, rowBytes * static_cast<std::size_t>(bottom - top));
    return;
  }
  for (int row = top; row < bottom; ++row, d += kSurfaceWidth, s += kSurfaceWidth) std::memcpy(d, s, rowBytes);
}
