#pragma once
// The variable-length LZW code of the pictures: 8-bit literals 0..255,
// clear code 256, end code 257, dictionary codes from 258 up to 4095,
// codes packed least significant bit first, 9 bits wide at the start and
// one bit wider each time the next free code reaches a power of two (up to
// 12 bits). The decoder's dictionary is static: one decompression at a time.
#include <cstddef>
#include <cstdint>

constexpr int kLzwClear = 256;
constexpr int kLzwEnd = 257;
constexpr int kLzwFirstFree = 258;
constexpr int kLzwMaxCodes = 4096;

enum LzwResult {
  kLzwOk = 0,
  kLzwCodeTooHigh = 4,  // a code beyond the next free one
  kLzwNoPrevious = 5,   // the next free code with no string before it
  kLzwTruncated = 6,    // the stream ends before its end code
};

// Decodes the stream in[0..inSize) into out[0..outSize); bytes beyond
// outSize are dropped. Stops at the end code. Returns one of LzwResult.
int LzwDecode(const std::uint8_t* in, std::size_t inSize, std::uint8_t* out, std::size_t outSize);
