#pragma once
// The platform's fonts in code page 437 order, one byte a row, bit 7 the
// leftmost pixel: 8 x 8 for the BIOS in mode 13h, 8 x 16 for text cells and
// mode 12h. Built from the system's console fonts when the platform is built.
#include <cstdint>

namespace pc {
extern const std::uint8_t kFont8x8[256][8];
extern const std::uint8_t kFont8x16[256][16];
}  // namespace pc
