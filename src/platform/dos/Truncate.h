// Conversions to the integers of a DOS program, as its compiler converts
// them. From floating point: truncated towards zero; a value outside the
// integer's range is held at its nearest end and what is not a number gives
// 0, so no conversion is ever undefined. From a wider integer to 16 bits:
// the low 16 bits kept, as a 16-bit register or store wraps.
#pragma once

#include <cmath>
#include <cstdint>

namespace pc {

inline std::int32_t TruncToInt32(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return INT32_MAX;
  if (value <= -2147483648.0) return INT32_MIN;
  return static_cast<std::int32_t>(value);
}

// The low 16 bits of an integer, read as a signed 16-bit word: 0x8000 and
// up are negative, whatever the integer's type and sign.
constexpr std::int16_t WrapToInt16(long long value) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
}

// Truncated to 32 bits, then the low 16 bits kept, as a 16-bit store does.
inline std::int16_t TruncToInt16(double value) { return WrapToInt16(TruncToInt32(value)); }

}  // namespace pc
