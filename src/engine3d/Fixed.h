// Fixed-point numbers: signed 32-bit values with 16 fraction bits.
// Sums, differences and negations wrap in 32 bits; they are done in unsigned
// arithmetic so that a wrap is well defined.
#pragma once

#include <cstdint>

using Fixed = std::int32_t;

constexpr Fixed kFixedOne = 0x10000;  // 1.0
constexpr Fixed kFixedHalf = 0x8000;  // 0.5

// A floating-point value to Fixed as the integer part (towards zero) of
// v * 65536 + 0.5. False, with *out left alone, when v is not finite or the
// result would not fit in 32 bits.
inline bool FixedFromDouble(double v, Fixed* out) {
  const double raw = v * 65536.0 + 0.5;
  if (!(raw > -2147483648.0 && raw < 2147483648.0)) return false;  // also NaN and infinities
  *out = static_cast<Fixed>(raw);
  return true;
}

// Whole model units to Fixed (n * 65536, wrapping).
constexpr Fixed IntToFixed(std::int32_t n) { return static_cast<Fixed>(static_cast<std::uint32_t>(n) << 16); }

constexpr Fixed FixedAdd(Fixed a, Fixed b) {
  return static_cast<Fixed>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

constexpr Fixed FixedSub(Fixed a, Fixed b) {
  return static_cast<Fixed>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

// Two's complement negation; -(-32768.0) stays -32768.0.
constexpr Fixed FixedNeg(Fixed a) { return static_cast<Fixed>(0u - static_cast<std::uint32_t>(a)); }

// a * b with the exact 64-bit product, halves rounded towards plus infinity;
// the low 32 bits of the result are kept.
constexpr Fixed FixedMul(Fixed a, Fixed b) {
  const std::int64_t p = static_cast<std::int64_t>(a) * b + 0x8000;
  return static_cast<Fixed>(p >> 16);
}

// The world in 64-bit Fixed reaches this far from its origin on every axis
// (2^38, 4 194 304 model units, 16.7 km): within it no product or quotient
// of the wide arithmetic below leaves 64 bits.
constexpr std::int64_t kWideReach = std::int64_t{1} << 38;

// a * b as FixedMul rounds it, the whole result kept: a Fixed factor (a
// matrix element, a scale) times a 64-bit coordinate within the reach.
constexpr std::int64_t WideMul(std::int64_t a, std::int64_t b) { return (a * b + 0x8000) >> 16; }

// a / b as FixedDiv truncates it, the whole quotient kept; a zero divisor
// gives what FixedDiv gives.
constexpr std::int64_t WideDiv(std::int64_t a, std::int64_t b) {
  if (b == 0) return a < 0 ? INT32_MIN : INT32_MAX;
  return (a * 65536) / b;
}

// a / b, truncated towards zero; the low 32 bits of the quotient are kept.
// The divisor must not be 0: a zero divisor gives the largest value of a's
// sign instead of a trap.
constexpr Fixed FixedDiv(Fixed a, Fixed b) {
  if (b == 0) return a < 0 ? INT32_MIN : INT32_MAX;
  const std::int64_t q = (static_cast<std::int64_t>(a) * 65536) / b;
  return static_cast<Fixed>(q);
}
