// The air's random numbers: one seeded stream, so that every run meets the
// same gusts and the same thermals.
#pragma once

#include <cmath>
#include <cstdint>

namespace air {

// The next number of the stream whose state is `s`.
inline std::uint64_t NextRandom(std::uint64_t& s) {
  s += 0x9E3779B97F4A7C15ull;
  std::uint64_t z = s;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Uniform in (0, 1).
inline double Uniform(std::uint64_t& s) {
  return (static_cast<double>(NextRandom(s) >> 11) + 0.5) / 9007199254740992.0;
}

// Two independent standard normal numbers.
inline void Normals(std::uint64_t& s, double& a, double& b) {
  constexpr double kTwoPi = 6.28318530717958;
  const double r = std::sqrt(-2.0 * std::log(Uniform(s)));
  const double t = kTwoPi * Uniform(s);
  a = r * std::cos(t);
  b = r * std::sin(t);
}

}  // namespace air
