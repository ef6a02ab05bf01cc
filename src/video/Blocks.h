#pragma once
// Bulk pixel moves used all over the program: fill, copy and the row blit
// that carries a window of the graph buffer to the display. Each moves four
// bytes per store where it can.
#include <cstdint>
#include <cstring>

// Width in bytes of every 320 x 200 surface (graph buffer and display).
constexpr int kSurfaceWidth = 320;
constexpr int kSurfaceHeight = 200;
constexpr int kSurfaceBytes = kSurfaceWidth * kSurfaceHeight;

// Sets n bytes at p to byte, as n / 4 four-byte stores, then a two-byte
// store when bit 1 of n is set, then a byte when bit 0 is would. Inline for
// the inner loops (the span fill, the bars); long runs go to the C
// library's fill, which uses the widest stores the host has.
void FillLongRun(std::uint8_t* p, std::uint8_t byte, unsigned n);
inline void FillBytes(std::uint8_t* p, std::uint8_t byte, unsigned n) {
  if (n >= 64) {
    FillLongRun(p, byte, n);
    return;
  }
  const std::uint32_t word = byte * 0x01010101u;
  for (unsigned i = n / 4u; i > 0; --i, p += 4) std::memcpy(p, &word, 4);
  if (n & 2u) {
    std::memcpy(p, &word, 2);
    p += 2;
  }
  if (n & 1u) *p = byte;
}

// Sets n bytes at dst to the low byte of colour (FillBytes).
inline void FillBlock(void* dst, int colour, std::uint16_t n) {
  FillBytes(static_cast<std::uint8_t*>(dst), static_cast<std::uint8_t>(static_cast<unsigned>(colour) & 0xFFu), n);
}

// Copies n bytes from src to dst (the areas must not overlap), in the same
// three stages as FillBlock.
void CopyBlock(void* dst, const void* src, std::uint16_t n);

// Copies bottom - top rows of width bytes from src to dst; both surfaces are
// 320 bytes wide, so both pointers advance by 320 after each row. width is a
// multiple of 4. Nothing is copied when bottom <= top or width <= 0.
void BlitRows(void* dst, const void* src, int top, int bottom, int width);
