// FillBlock, CopyBlock and BlitRows: exact byte counts in all three stages
// of the four-byte moves, and nothing touched outside.
#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

#include "video/Blocks.h"

namespace {

// Prefills each destination; it differs from the fill byte 0x34 and the source byte 1, so a stray
// write there shows.
constexpr std::uint8_t kGuard = 0xEE;

TEST(Blocks, FillBlockWritesExactlyNBytesAtAnyAlignment) {
  for (unsigned n :
       {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 15u, 16u, 17u, 31u, 32u, 33u, 63u, 64u, 303u, 304u, 64000u}) {
    for (unsigned misalign = 0; misalign < 4; ++misalign) {
      // Even at misalign 3 the block starts at byte 7, leaving nine guard bytes behind it.
      std::vector<std::uint8_t> mem(n + 16, kGuard);
      // Only the low byte of the 16-bit colour, 0x34, may reach memory.
      FillBlock(mem.data() + 4 + misalign, 0x1234, static_cast<std::uint16_t>(n));
      for (unsigned i = 0; i < mem.size(); ++i) {
        const bool inside = i >= 4 + misalign && i < 4 + misalign + n;
        ASSERT_EQ(mem[i], inside ? 0x34 : kGuard) << "n=" << n << " misalign=" << misalign << " i=" << i;
      }
    }
  }
}

TEST(Blocks, CopyBlockCopiesExactlyNBytes) {
  // 65535 is the largest count that survives the cast to 16 bits.
  for (unsigned n : {0u, 1u, 2u, 3u, 5u, 6u, 7u, 304u, 65535u}) {
    std::vector<std::uint8_t> src(n + 8);
    std::iota(src.begin(), src.end(), std::uint8_t{1});
    std::vector<std::uint8_t> dst(n + 8, kGuard);
    CopyBlock(dst.data() + 3, src.data() + 1, static_cast<std::uint16_t>(n));
    for (unsigned i = 0; i < dst.size(); ++i) {
      const bool inside = i >= 3 && i < 3 + n;
      // Destination starts at 3 and source at 1, so dst[3] must equal src[1].
      ASSERT_EQ(dst[i], inside ? src[i - 2] : kGuard) << "n=" << n << " i=" << i;
    }
  }
}

TEST(Blocks, BlitRowsCopiesRowsOfWidthWithStride320) {
  std::vector<std::uint8_t> src(kSurfaceBytes), dst(kSurfaceBytes, kGuard);
  // The i / 320 term makes neighbouring rows differ by 193 modulo 256; without it the pattern
  // would repeat every four rows.
  for (int i = 0; i < kSurfaceBytes; ++i) src[i] = static_cast<std::uint8_t>(i * 7 + i / 320);
  const int top = 10, bottom = 13, left = 6, width = 8;
  const int o = top * kSurfaceWidth + left;
  // Both pointers already address row 10, column 6 (offset 3206); top and bottom only set the row
  // count, and bottom is exclusive: rows 10 to 12.
  BlitRows(dst.data() + o, src.data() + o, top, bottom, width);
  for (int y = 0; y < kSurfaceHeight; ++y)
    for (int x = 0; x < kSurfaceWidth; ++x) {
      const int i = y * kSurfaceWidth + x;
      const bool inside = y >= top && y < bottom && x >= left && x < left + width;
      ASSERT_EQ(dst[i], inside ? src[i] : kGuard) << x << "," << y;
    }
}

TEST(Blocks, BlitRowsWithNoRowsCopiesNothing) {
  std::vector<std::uint8_t> src(kSurfaceBytes, 1), dst(kSurfaceBytes, kGuard);
  BlitRows(dst.data(), src.data(), 5, 5, 320);
  // A bottom above top must count as no rows, not wrap to a huge count.
  BlitRows(dst.data(), src.data(), 6, 5, 320);
  for (auto b : dst) ASSERT_EQ(b, kGuard);
}

}  // namespace
