#pragma once
// How far behind the sound card's time a transmitter's pulse, heard on the
// line input, is handed to the program. Every pulse must still lie ahead
// of the program's clock when the program's thread takes it from the
// capture buffer, or it is late and its frame moves; and every bit of
// lead is latency the pilot feels. So the waits are watched, from a
// pulse's sample to the moment the program's thread took it: the lead is
// the longest wait of the last few seconds and a margin, within bounds.
// It is set only at a frame's first pulse, so that the intervals inside a
// frame stay the sound card's; it goes up at once and down a little a
// frame, never eating more of a sync gap than the receiver can lose.
// Pure code: host time comes in as nanoseconds.
#include <cstdint>
#include <deque>
#include <utility>

namespace pc {

class PulseLead {
 public:
  static constexpr std::int64_t kStartNs = 40'000'000;  // before any wait is known
  static constexpr std::int64_t kMinNs = 6'000'000;
  static constexpr std::int64_t kMaxNs = 120'000'000;
  static constexpr std::int64_t kMarginNs = 5'000'000;
  static constexpr std::int64_t kWindowNs = 3'000'000'000;  // how long a wait is remembered
  static constexpr std::int64_t kDownStepNs = 500'000;      // the most it falls a frame

  // A pulse taken at host time `hostNs` had waited `waitNs` since its sample.
  void waited(std::int64_t hostNs, std::int64_t waitNs);
  // At a frame's first pulse, taken at `hostNs`: the lead for the frame.
  std::int64_t nextFrame(std::int64_t hostNs);
  std::int64_t lead() const { return lead_; }
  // The longest wait remembered at `hostNs`, 0 for none.
  std::int64_t longestWait(std::int64_t hostNs);
  // A new stream: nothing known, the lead back to its start.
  void reset();

 private:
  // The waits that may still be the longest, oldest first, each longer
  // than the ones after it: (host time, wait).
  std::deque<std::pair<std::int64_t, std::int64_t>> waits_;
  std::int64_t lead_ = kStartNs;
};

}  // namespace pc
