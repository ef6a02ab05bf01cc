#pragma once
// The parallel port at 378h (data), 379h (status) and 37Ah (control). Bit 4
// of the control register lets a pulse on the acknowledge line raise IRQ 7.
// Pulses come from the frontend one by one (`pulse`) or from a pulse-train
// source that plays a transmitter's trainer signal: each frame one pulse,
// then one pulse after each channel interval, then a sync gap that fills the
// frame to 22.5 ms (never shorter than 4 ms), repeated until the next train.
// The train is scheduled one pulse at a time, never the whole future.
#include <cstdint>
#include <vector>

#include "platform/board/Clock.h"
#include "platform/board/IoBus.h"

namespace pc {

class Board;

class Lpt : public PortDevice {
 public:
  static constexpr std::uint32_t kFrameUs = 22500;
  static constexpr std::uint32_t kMinSyncUs = 4000;

  explicit Lpt(Board& board);

  std::uint8_t control() const { return control_; }
  bool irqEnabled() const { return (control_ & 0x10) != 0; }

  // A pulse at time `at`: raises IRQ 7 then, when the port's interrupt is
  // enabled at that moment. A time already past raises it at once, with
  // its own timestamp; the handler runs at the program's next platform
  // call. Call it on the program's thread only (a frontend's synchronise).
  void pulse(Time at);

  // Replaces the pulse train: frames begin at `from`, then every frame
  // length. Intervals are microseconds; one below 1 counts as 1. An empty
  // vector stops the train.
  void setPulseTrain(std::vector<int> intervalsUs, Time from);
  bool pulseTrainRunning() const { return !intervals_.empty(); }
  // The length of one frame of the current train, in microseconds.
  std::uint64_t frameUs() const { return frameUs_; }
  // The pulses on the acknowledge line so far, whether the interrupt was
  // enabled or not, and the time of the last.
  std::uint64_t pulseCount() const { return pulseCount_; }
  Time lastPulseAt() const { return lastPulseAt_; }

  std::uint8_t in(std::uint16_t port) override;
  void out(std::uint16_t port, std::uint8_t value) override;

 private:
  PortMapping ports_;  // taken at power-on, given back when the chip goes
  void edge(Time at);
  void scheduleTrainPulse();

  Board& board_;
  std::uint8_t data_ = 0;
  std::uint8_t control_ = 0x0C;
  // The running train: pulse `next_` of the frame that begins at frameStart_.
  std::vector<std::uint32_t> intervals_;
  std::vector<std::uint64_t> offsetsUs_;  // each pulse's offset in the frame
  std::uint64_t frameUs_ = 0;
  Time frameStart_ = 0;
  std::uint64_t frameNumber_ = 0;
  std::size_t next_ = 0;
  Clock::EventId trainEvent_ = 0;
  std::uint64_t pulseCount_ = 0;
  Time lastPulseAt_ = 0;
};

}  // namespace pc
