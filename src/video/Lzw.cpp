#include "video/Lzw.h"

namespace {

// The dictionary: for each code its prefix code and last byte, and the
// stack on which a string is turned round. The first byte and the length
// of each string are kept beside them so that a string can be written
// straight into the output, back to front, when it fits.
std::uint16_t prefixCode[kLzwMaxCodes];
std::uint8_t suffixByte[kLzwMaxCodes];
std::uint8_t firstByte[kLzwMaxCodes];
std::uint16_t stringLength[kLzwMaxCodes];
std::uint8_t stack[kLzwMaxCodes];

// Reads codes least significant bit first from a byte stream.
class BitReader {
 public:
  BitReader(const std::uint8_t* in, std::size_t size) : in_(in), end_(in + size) {}

  // False when the stream holds fewer than width more bits.
  bool Get(int width, int& code) {
    while (bits_ < width) {
      if (in_ == end_) return false;
      buffer_ |= std::uint32_t(*in_++) << bits_;
      bits_ += 8;
    }
    code = int(buffer_ & ((1u << width) - 1));
    buffer_ >>= width;
    bits_ -= width;
    return true;
  }

 private:
  const std::uint8_t* in_;
  const std::uint8_t* end_;
  std::uint32_t buffer_ = 0;
  int bits_ = 0;
};

}  // namespace

int LzwDecode(const std::uint8_t* in, std::size_t inSize, std::uint8_t* out, std::size_t outSize) {
  for (int c = 0; c < 256; ++c) {
    suffixByte[c] = std::uint8_t(c);
    firstByte[c] = std::uint8_t(c);
    stringLength[c] = 1;
  }
  BitReader reader(in, inSize);
  int next = kLzwFirstFree;
  int width = 9;
  int limit = 512;
  int previous = -1;
  std::size_t pos = 0;

  for (;;) {
    int code;
    if (!reader.Get(width, code)) return kLzwTruncated;
    if (code == kLzwEnd) return kLzwOk;
    if (code > next) return kLzwCodeTooHigh;
    if (code == kLzwClear) {
      next = kLzwFirstFree;
      width = 9;
      limit = 512;
      previous = -1;
      continue;
    }

    // The string of code: either a dictionary entry (or literal), or, for
    // the code being defined right now, the previous string followed by
    // its own first byte.
    int stringCode = code;
    std::size_t length;
    std::uint8_t first;
    bool definedNow = code == next;
    if (definedNow) {
      if (previous < 0) return kLzwNoPrevious;
      stringCode = previous;
      first = firstByte[previous];
      length = std::size_t(stringLength[previous]) + 1;
    } else {
      first = firstByte[code];
      length = stringLength[code];
    }

    if (pos < outSize) {
      std::size_t room = outSize - pos;
      if (length <= room) {
        // Back to front, straight into place.
        std::uint8_t* p = out + pos + length;
        if (definedNow) *--p = first;
        int c = stringCode;
        while (c >= 256) {
          *--p = suffixByte[c];
          c = prefixCode[c];
        }
        *--p = std::uint8_t(c);
      } else {
        // Only the front of the string fits: turn it round on the stack.
        std::size_t top = 0;
        if (definedNow) stack[top++] = first;
        int c = stringCode;
        while (c >= 256) {
          stack[top++] = suffixByte[c];
          c = prefixCode[c];
        }
        stack[top++] = std::uint8_t(c);
        for (std::size_t i = 0; i < room; ++i) out[pos + i] = stack[top - 1 - i];
      }
    }
    pos += length;

    if (previous >= 0 && next < kLzwMaxCodes) {
      prefixCode[next] = std::uint16_t(previous);
      suffixByte[next] = first;
      firstByte[next] = firstByte[previous];
      stringLength[next] = std::uint16_t(stringLength[previous] + 1);
      ++next;
      if (next >= limit && width < 12) {
        ++width;
        limit *= 2;
      }
    }
    previous = code;
  }
}
