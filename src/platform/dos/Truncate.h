// Conversions from floating point to the integers of a DOS program, as its
// compiler converts them: truncated towards zero. A value outside the
// integer's range is held at its nearest end and what is not a number gives
// 0, so no conversion is ever undefined.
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

// Truncated to 32 bits, then the low 16 bits kept, as a 16-bit store does.
inline std::int16_t TruncToInt16(double value) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(TruncToInt32(value))));
}

}  // namespace pc
