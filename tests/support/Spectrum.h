#pragma once
// A small spectrum analyser for the sound tests: the power spectrum of a
// stretch of 16-bit samples, averaged over half-overlapping Hann-windowed
// blocks (Welch's method), with the power and the peak of a band.
#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace support {

class Spectrum {
 public:
  // `block` is a power of two; a stretch shorter than one block gives an
  // empty spectrum (every power 0).
  Spectrum(const std::int16_t* samples, std::size_t count, double rate, std::size_t block = 4096)
      : rate_(rate), block_(block), power_(block / 2 + 1, 0.0) {
    std::vector<double> window(block);
    for (std::size_t i = 0; i < block; ++i) window[i] = 0.5 - 0.5 * std::cos(2 * M_PI * i / block);
    std::vector<std::complex<double>> x(block);
    for (std::size_t at = 0; at + block <= count; at += block / 2) {
      for (std::size_t i = 0; i < block; ++i) x[i] = samples[at + i] * window[i];
      Fft(x);
      for (std::size_t k = 0; k < power_.size(); ++k) power_[k] += std::norm(x[k]);
    }
  }

  double hzPerBin() const { return rate_ / static_cast<double>(block_); }
  // The power of the bins whose centres lie in [fromHz, toHz).
  double power(double fromHz, double toHz) const {
    double sum = 0;
    for (std::size_t k = 1; k < power_.size(); ++k) {
      const double hz = static_cast<double>(k) * hzPerBin();
      if (hz >= fromHz && hz < toHz) sum += power_[k];
    }
    return sum;
  }
  // Everything but the constant part.
  double total() const { return power(0, rate_); }
  // The frequency of the strongest bin in [fromHz, toHz).
  double peakHz(double fromHz, double toHz) const {
    double best = -1, at = 0;
    for (std::size_t k = 1; k < power_.size(); ++k) {
      const double hz = static_cast<double>(k) * hzPerBin();
      if (hz >= fromHz && hz < toHz && power_[k] > best) {
        best = power_[k];
        at = hz;
      }
    }
    return at;
  }
  static double Decibels(double ratio) { return 10 * std::log10(ratio); }

 private:
  // In place, radix 2; x.size() is a power of two.
  static void Fft(std::vector<std::complex<double>>& x) {
    const std::size_t n = x.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
      std::size_t bit = n >> 1;
      for (; j & bit; bit >>= 1) j ^= bit;
      j ^= bit;
      if (i < j) std::swap(x[i], x[j]);
    }
    for (std::size_t length = 2; length <= n; length <<= 1) {
      const std::complex<double> step = std::polar(1.0, -2 * M_PI / static_cast<double>(length));
      for (std::size_t i = 0; i < n; i += length) {
        std::complex<double> w = 1;
        for (std::size_t k = 0; k < length / 2; ++k, w *= step) {
          const std::complex<double> a = x[i + k], b = x[i + k + length / 2] * w;
          x[i + k] = a + b;
          x[i + k + length / 2] = a - b;
        }
      }
    }
  }

  double rate_;
  std::size_t block_;
  std::vector<double> power_;
};

}  // namespace support
