#include "platform/board/Resampler.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <map>
#include <mutex>
#include <numeric>
#include <utility>

namespace pc {

namespace {
constexpr int kHalf = Resampler::kTaps / 2;
// Pass band edge and stop band edge, in Hz (for 49 716 to 44 100 Hz; other
// ratios keep the same fractions of the lower Nyquist frequency).
constexpr double kPassFraction = 18000.0 / 22050.0;
constexpr double kStopFraction = 24000.0 / 22050.0;
constexpr double kKaiserBeta = 6.0;  // about 63 dB of stop band

double BesselI0(double x) {
  double sum = 1, term = 1;
  for (int k = 1; k < 40; ++k) {
    term *= (x / (2 * k)) * (x / (2 * k));
    sum += term;
  }
  return sum;
}
}  // namespace

struct Resampler::Filter {
  std::uint32_t phases = 0;
  std::vector<std::int16_t> taps;  // phases x kTaps, Q15, each phase summing to 32768
  double inputRate = 0;
};

std::shared_ptr<const Resampler::Filter> Resampler::FilterFor(std::uint32_t up, std::uint32_t down, double inputRate) {
  // One table for each ratio, made once and kept to the end of the process
  // (a machine may still be made while the process exits).
  static std::mutex& mutex = *new std::mutex;
  static auto& made = *new std::map<std::pair<std::uint32_t, std::uint32_t>, std::shared_ptr<const Filter>>;
  std::lock_guard lock(mutex);
  auto& slot = made[{up, down}];
  if (slot) return slot;
  auto filter = std::make_shared<Filter>();
  filter->phases = up;
  filter->inputRate = inputRate;
  filter->taps.resize(static_cast<std::size_t>(up) * kTaps);
  // The cut-off between the pass and the stop band, as a fraction of the
  // input rate, at the lower of the two Nyquist frequencies.
  const double nyquist = 0.5 * std::min(1.0, static_cast<double>(up) / down);
  const double cutoff = nyquist * 0.5 * (kPassFraction + kStopFraction);
  const double i0Beta = BesselI0(kKaiserBeta);
  std::vector<double> h(kTaps);
  for (std::uint32_t p = 0; p < up; ++p) {
    // Output position i + p / up: tap k takes input i - (kHalf - 1) + k.
    const double fraction = static_cast<double>(p) / up;
    double sum = 0;
    for (int k = 0; k < kTaps; ++k) {
      const double t = (k - (kHalf - 1)) - fraction;  // input samples from the output's moment
      const double x = 2 * cutoff * t;
      const double sinc = x == 0 ? 1 : std::sin(M_PI * x) / (M_PI * x);
      const double r = t / kHalf;
      const double window = std::abs(r) >= 1 ? 0 : BesselI0(kKaiserBeta * std::sqrt(1 - r * r)) / i0Beta;
      h[static_cast<std::size_t>(k)] = 2 * cutoff * sinc * window;
      sum += h[static_cast<std::size_t>(k)];
    }
    // Each phase passes a constant unchanged: its taps sum to one exactly.
    std::int16_t* row = &filter->taps[static_cast<std::size_t>(p) * kTaps];
    int total = 0, biggest = 0;
    for (int k = 0; k < kTaps; ++k) {
      row[k] = static_cast<std::int16_t>(std::lround(h[static_cast<std::size_t>(k)] / sum * 32768.0));
      total += row[k];
      if (std::abs(row[k]) > std::abs(row[biggest])) biggest = k;
    }
    row[biggest] = static_cast<std::int16_t>(row[biggest] + (32768 - total));
  }
  slot = filter;
  return slot;
}

Resampler::Resampler(std::uint32_t inputRate, std::uint32_t outputRate, Source source) : source_(std::move(source)) {
  const std::uint32_t common = std::gcd(inputRate, outputRate);
  up_ = outputRate / common;
  down_ = inputRate / common;
  if (up_ > 4096) up_ = 4096, down_ = static_cast<std::uint32_t>(std::lround(4096.0 * inputRate / outputRate));
  filter_ = FilterFor(up_, down_, inputRate);
  input_.assign(kHalf - 1, 0);  // silence before the first sample
}

void Resampler::render(std::int16_t* out, std::size_t frames) {
  if (frames == 0) return;
  // The input the last of these outputs reaches, taken from the source.
  const std::uint64_t last = (produced_ + frames - 1) * down_ / up_;
  const std::uint64_t need = last + kHalf + 1;
  if (need > generated_) {
    const std::size_t count = static_cast<std::size_t>(need - generated_);
    const std::size_t at = input_.size();
    input_.resize(at + count);
    source_(&input_[at], count);
    generated_ = need;
  }
  const std::int16_t* taps = filter_->taps.data();
  // Output produced_ lies at input index_ + phase_ / up_.
  std::size_t at = static_cast<std::size_t>(index_ - start_);
  for (std::size_t f = 0; f < frames; ++f) {
    const std::int16_t* x = &input_[at];
    const std::int16_t* h = taps + static_cast<std::size_t>(phase_) * kTaps;
    std::int32_t sum = 0;  // the taps' magnitudes sum to less than 2: no overflow
    for (int k = 0; k < kTaps; ++k) sum += static_cast<std::int32_t>(x[k]) * h[k];
    out[f] = static_cast<std::int16_t>(std::clamp((sum + 16384) >> 15, -32768, 32767));
    phase_ += down_;
    while (phase_ >= up_) {
      phase_ -= up_;
      ++at;
    }
  }
  produced_ += frames;
  index_ = start_ + at;
  // Drop what no output needs any more.
  if (index_ - start_ >= 4096) {
    input_.erase(input_.begin(), input_.begin() + static_cast<std::ptrdiff_t>(index_ - start_));
    start_ = index_;
  }
}

double Resampler::response(double hz) const {
  // The whole filter at the virtual rate up_ * input: the phases
  // interleaved, normalised so that a constant passes unchanged.
  const double rate = filter_->inputRate * up_;
  std::complex<double> sum = 0;
  double dc = 0;
  for (std::uint32_t p = 0; p < up_; ++p)
    for (int k = 0; k < kTaps; ++k) {
      const double t = (k - (kHalf - 1)) * static_cast<double>(up_) - p;  // in virtual samples
      const double c = filter_->taps[static_cast<std::size_t>(p) * kTaps + k];
      sum += c * std::polar(1.0, -2 * M_PI * hz * t / rate);
      dc += c;
    }
  return std::abs(sum) / dc;
}

}  // namespace pc
