#include "platform/host/devices/PpmEdgeFinder.h"

#include <algorithm>
#include <cmath>

namespace pc {

namespace {
constexpr int kHalfWidth = 2;  // transition samples taken either side of the crossing
constexpr int kPlateau = 6;    // samples averaged for each level beside the transition
}  // namespace

PpmEdgeFinder::PpmEdgeFinder(double sampleRate)
    : rate_(sampleRate > 1000 ? sampleRate : 44100), window_(static_cast<std::size_t>(rate_ * 0.030)) {}

void PpmEdgeFinder::feed(const float* samples, std::size_t count, std::vector<double>& pulses) {
  for (std::size_t i = 0; i < count; ++i) {
    float v = samples[i];
    if (!std::isfinite(v)) v = 0;
    v = std::clamp(v, -2.0f, 2.0f);
    history_.push_back(v);
    std::uint64_t index = next_++;
    while (!maxQ_.empty() && at(maxQ_.back()) <= v) maxQ_.pop_back();
    maxQ_.push_back(index);
    while (!minQ_.empty() && at(minQ_.back()) >= v) minQ_.pop_back();
    minQ_.push_back(index);
    windowSum_ += v;
    if (index >= window_) {
      std::uint64_t leaving = index - window_;
      windowSum_ -= at(leaving);
      if (maxQ_.front() <= leaving) maxQ_.pop_front();
      if (minQ_.front() <= leaving) minQ_.pop_front();
    }
    step(pulses);
    // Keep the window plus what an edge still needs.
    std::size_t keep = window_ + 2 * (kHalfWidth + kPlateau) + 4;
    while (history_.size() > keep) {
      history_.pop_front();
      ++base_;
    }
  }
}

void PpmEdgeFinder::step(std::vector<double>& pulses) {
  std::uint64_t index = next_ - 1;
  if (edgePending_ && index >= edgeCrossing_ + kHalfWidth + kPlateau) finishEdge(pulses);

  float hi = at(maxQ_.front());
  float lo = at(minQ_.front());
  float range = hi - lo;
  if (range < kMinRange) {
    state_ = 0;
    return;
  }
  float mid = (hi + lo) / 2;
  float hysteresis = range * 0.15f;
  float v = at(index);
  int now = v > mid + hysteresis ? 1 : v < mid - hysteresis ? -1 : state_;
  if (now == state_) return;
  int before = state_;
  state_ = now;
  if (before == 0) return;  // the first level seen: no edge yet

  // The pulse is the level the signal spends less time at: the resting
  // level lies on the side of the midpoint where the mean is.
  std::size_t filled = std::min<std::uint64_t>(next_, window_);
  double mean = windowSum_ / static_cast<double>(filled);
  int rest = mean > mid ? 1 : -1;
  if (now == rest || edgePending_) return;  // a trailing edge

  // Walk back to the last sample on the resting side of the midpoint.
  std::uint64_t c = index;
  std::uint64_t limit = index > 8 ? index - 8 : 0;
  while (c > limit && c > base_ && (rest > 0 ? at(c) < mid : at(c) > mid)) --c;
  edgePending_ = true;
  edgeCrossing_ = c;
  edgeMid_ = mid;
  edgeRange_ = range;
  edgeRest_ = rest;
}

void PpmEdgeFinder::finishEdge(std::vector<double>& pulses) {
  edgePending_ = false;
  std::uint64_t c = edgeCrossing_;
  if (c < base_ + kHalfWidth + kPlateau) return;
  std::uint64_t a = c + 1 - kHalfWidth;  // first transition sample
  std::uint64_t b = c + kHalfWidth;      // last transition sample
  // A pulse is a clean step: the samples beside the transition sit on
  // their own sides of the threshold (noise on an idle line does not).
  double before = 0, after = 0;
  for (int i = 1; i <= kPlateau; ++i) {
    float rest = at(a - i), pulse = at(b + i);
    if ((rest - edgeMid_) * edgeRest_ <= 0 || (pulse - edgeMid_) * edgeRest_ >= 0) return;
    before += rest;
    after += pulse;
  }
  before /= kPlateau;
  after /= kPlateau;
  double step = after - before;
  if (std::fabs(step) < std::max(kMinRange, edgeRange_ * 0.5f)) return;
  double area = 0;
  // Each sample's share of the step, clamped, so that the noise of the
  // samples already at a level adds only a constant bias, the same for
  // every edge.
  for (std::uint64_t i = a; i <= b; ++i) area += std::clamp((at(i) - before) / step, 0.0, 1.0);
  area = std::clamp(area, 0.0, static_cast<double>(b - a + 1));
  // A step at position e fills the samples after it: area = b + 1 - e.
  pulses.push_back(static_cast<double>(b + 1) - area);
}

}  // namespace pc
