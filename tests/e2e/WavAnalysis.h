// What the tests hear in a WAV file written by --audio-out: its samples
// and the centre of a stretch's spectrum.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace e2e {

// Mono 16-bit samples of a WAV file.
inline std::vector<std::int16_t> ReadWav(const std::string& path, int* rate) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  std::vector<std::int16_t> samples;
  auto u32 = [&](std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
  };
  std::size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const std::string id(&bytes[at], 4);
    const std::uint32_t size = u32(at + 4);
    if (id == "fmt ") *rate = static_cast<int>(u32(at + 12));
    if (id == "data") {
      for (std::size_t i = at + 8; i + 1 < bytes.size() && i < at + 8 + size; i += 2)
        samples.push_back(static_cast<std::int16_t>(static_cast<unsigned char>(bytes[i]) |
                                                    (static_cast<unsigned char>(bytes[i + 1]) << 8)));
      break;
    }
    at += 8 + size + (size & 1);
  }
  return samples;
}

// The centre of the spectrum between 30 and 1500 Hz of a stretch of samples
// (the engine's voices are several FM tones; their centre follows the pitch).
inline double CentreHz(const std::vector<std::int16_t>& s, int rate, double from, double to) {
  const auto first = static_cast<std::size_t>(from * rate), last = static_cast<std::size_t>(to * rate);
  double total = 0, weighted = 0;
  for (double hz = 30; hz <= 1500; hz += 2) {
    const double w = 2 * M_PI * hz / rate, c = 2 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (std::size_t i = first; i < last && i < s.size(); ++i) {
      const double s0 = s[i] + c * s1 - s2;
      s2 = s1;
      s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - c * s1 * s2;
    total += power;
    weighted += power * hz;
  }
  return total > 0 ? weighted / total : 0;
}

// The root mean square of the samples between two moments (seconds).
inline double Rms(const std::vector<std::int16_t>& s, int rate, double from, double to) {
  const auto first = static_cast<std::size_t>(from * rate), last = static_cast<std::size_t>(to * rate);
  double sum = 0;
  std::size_t n = 0;
  for (std::size_t i = first; i < last && i < s.size(); ++i, ++n) sum += double(s[i]) * s[i];
  return n ? std::sqrt(sum / double(n)) : 0;
}

}  // namespace e2e
