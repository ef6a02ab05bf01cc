#pragma once
// Finds the transmitter's pulses in sound from the audio input (a trainer
// cable into line-in). The pulse train is a resting level with one short
// pulse per channel; the cable and the sound card may invert it, add a DC
// offset, let the level drift (AC coupling) and add noise. The finder
// tracks the signal's range over the last 30 ms for an adaptive threshold
// with hysteresis, takes the state the signal spends less time in as the
// pulse, and places each pulse's leading edge between samples from the area
// of the transition, which is exact for a band-limited step and averages
// the noise out. Pure code: no audio device here.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace pc {

class PpmEdgeFinder {
 public:
  explicit PpmEdgeFinder(double sampleRate);

  // Feeds the next samples (full scale +-1.0). The leading edge of every
  // pulse found is appended to `pulses` as a sample position (fractional;
  // sample 0 is the first sample ever fed). A pulse is reported a few
  // samples after its edge, once the samples after it are in.
  void feed(const float* samples, std::size_t count, std::vector<double>& pulses);

  double sampleRate() const { return rate_; }
  // Signals weaker than this peak-to-peak range carry no pulses (line noise).
  static constexpr float kMinRange = 0.02f;

 private:
  void step(std::vector<double>& pulses);
  void finishEdge(std::vector<double>& pulses);
  float at(std::uint64_t index) const { return history_[index - base_]; }

  double rate_;
  std::size_t window_;      // samples over which range and mean are taken
  std::uint64_t next_ = 0;  // index of the next sample fed
  std::uint64_t base_ = 0;  // index of history_.front()
  std::deque<float> history_;
  std::deque<std::uint64_t> maxQ_, minQ_;  // monotonic queues over the window
  double windowSum_ = 0;
  int state_ = 0;  // +1 high, -1 low, 0 not yet known
  bool edgePending_ = false;
  std::uint64_t edgeCrossing_ = 0;  // last sample on the resting side of the midpoint
  float edgeMid_ = 0;               // the threshold when the edge was seen
  float edgeRange_ = 0;             // the signal's range then
  int edgeRest_ = 0;                // the resting level's side (+1 high)
};

}  // namespace pc
