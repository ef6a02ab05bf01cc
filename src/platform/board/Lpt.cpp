#include "platform/board/Lpt.h"

#include <algorithm>

#include "platform/board/Board.h"

namespace pc {

namespace {
// Microseconds to clocks, rounded to the nearest clock.
Time RoundClocks(std::uint64_t us) { return (us * kPitHz + 500000) / 1000000; }
}  // namespace

Lpt::Lpt(Board& board) : board_(board) { ports_ = board_.bus.map(0x378, 0x37A, this); }

void Lpt::edge(Time at) {
  ++pulseCount_;
  lastPulseAt_ = at;
  if (irqEnabled()) board_.raiseIrq(7, at);
}

void Lpt::pulse(Time at) {
  if (at <= board_.now()) {
    edge(at);  // delivered at the program's next platform call
    return;
  }
  board_.clock.schedule(at, [this, at] { edge(at); });
}

void Lpt::setPulseTrain(std::vector<int> intervalsUs, Time from) {
  if (trainEvent_) board_.clock.cancel(trainEvent_);
  trainEvent_ = 0;
  intervals_.clear();
  offsetsUs_.clear();
  if (intervalsUs.empty()) return;
  std::uint64_t sum = 0;
  offsetsUs_.push_back(0);
  for (int us : intervalsUs) {
    auto interval = static_cast<std::uint32_t>(std::max(us, 1));
    intervals_.push_back(interval);
    sum += interval;
    offsetsUs_.push_back(sum);
  }
  frameUs_ = std::max<std::uint64_t>(kFrameUs, sum + kMinSyncUs);
  frameStart_ = from;
  frameNumber_ = 0;
  next_ = 0;
  scheduleTrainPulse();
}

void Lpt::scheduleTrainPulse() {
  // Frame starts are counted from the train's start, so rounding never
  // accumulates from frame to frame.
  Time at = frameStart_ + RoundClocks(frameNumber_ * frameUs_ + offsetsUs_[next_]);
  trainEvent_ = board_.clock.schedule(at, [this, at] {
    trainEvent_ = 0;
    if (++next_ == offsetsUs_.size()) {
      next_ = 0;
      ++frameNumber_;
    }
    scheduleTrainPulse();
    edge(at);
  });
}

std::uint8_t Lpt::in(std::uint16_t port) {
  switch (port) {
    case 0x378: return data_;
    case 0x379:
      // Bit 7 is the inverted busy line, bit 5 paper out, bit 4 selected,
      // bit 3 the inverted error line: not busy, acknowledge high, paper
      // in, online, no error.
      return 0xDF;
    default: return static_cast<std::uint8_t>(control_ | 0xE0);
  }
}

void Lpt::out(std::uint16_t port, std::uint8_t value) {
  if (port == 0x378) data_ = value;
  if (port == 0x37A) control_ = value & 0x1F;
}

}  // namespace pc
