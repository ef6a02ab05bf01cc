#pragma once
// A fixed-ratio resampler of audio quality for 16-bit mono, in integers
// (so its output is the same on every machine): a polyphase windowed-sinc
// filter (Kaiser, 32 taps a phase, one phase for each output position
// between two input samples). Between 49 716 and 44 100 Hz it passes
// everything below 18 kHz within 0.1 dB and takes what lies above 24 kHz
// (above the output's Nyquist frequency, or an image of the input's
// spectrum) down by more than 60 dB, so nothing folds back into the
// audible band. It costs about 32 multiplications a sample.
//
// The input comes from a source asked for exactly the samples each output
// needs: at most 16 input samples (a third of a millisecond) ahead of the
// output's own moment.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace pc {

class Resampler {
 public:
  static constexpr int kTaps = 32;
  // Writes `count` more input samples to `out`.
  using Source = std::function<void(std::int16_t* out, std::size_t count)>;

  // `inputRate` and `outputRate` in Hz; their ratio, reduced, may have at
  // most 4096 as its output part.
  Resampler(std::uint32_t inputRate, std::uint32_t outputRate, Source source);
  Resampler(const Resampler&) = delete;
  Resampler& operator=(const Resampler&) = delete;

  void render(std::int16_t* out, std::size_t frames);

  // The filter's response at `hz`, from its coefficients (1 = unchanged).
  double response(double hz) const;

 private:
  struct Filter;
  static std::shared_ptr<const Filter> FilterFor(std::uint32_t up, std::uint32_t down, double inputRate);

  std::uint32_t up_ = 1, down_ = 1;  // output position n is input position n * down / up
  std::shared_ptr<const Filter> filter_;
  Source source_;
  // Input samples from index start_ - (kTaps / 2 - 1) on.
  std::vector<std::int16_t> input_;
  std::uint64_t start_ = 0;      // the input index of input_[kTaps / 2 - 1]
  std::uint64_t generated_ = 0;  // input samples taken from the source
  std::uint64_t produced_ = 0;   // output samples made
  // Where the next output lies: input index_ + phase_ / up_.
  std::uint64_t index_ = 0;
  std::uint32_t phase_ = 0;
};

}  // namespace pc
