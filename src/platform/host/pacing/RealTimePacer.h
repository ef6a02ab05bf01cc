#pragma once
// The real-time clock of the real-time frontends (the window, and the
// headless one on the host's clock): virtual time follows the
// host's steady clock. When the program's virtual time runs ahead (it waits
// for a retrace, a delay, a key) the process sleeps until the host catches
// up; when it lags (the program computed), the clock is moved on to the
// host's time; after a stall (a dragged window, a suspended laptop) the
// catch-up is capped and the rest of the stall forgotten, so the program
// never races through a backlog of timer interrupts. Pure code: host time
// comes in as nanoseconds.
#include <cstdint>

#include "platform/board/Clock.h"

namespace pc {

class RealTimePacer {
 public:
  static constexpr std::int64_t kMaxCatchUpNs = 100'000'000;  // 100 ms
  // Leads below this are not worth a sleep (the host's timer granularity).
  static constexpr std::int64_t kMinSleepNs = 200'000;
  static constexpr std::int64_t kMaxOwedNs = 50'000'000;  // 50 ms

  // Virtual time `virt` is host time `hostNs` from now on.
  void start(std::int64_t hostNs, Time virt);
  bool started() const { return started_; }

  struct Step {
    Time advanceTo;        // move the clock on to this (== virt when not lagging)
    std::int64_t sleepNs;  // then sleep this long (0 when not ahead)
  };
  Step step(std::int64_t hostNs, Time virt);

  // The frontend spent `ns` of host time on work of its own (showing a
  // picture) while the program's clock stood: the clock is not moved on
  // for it, the program's next waits are that much shorter instead, so a
  // picture shown near the end of a wait does not lengthen what follows.
  // More than kMaxOwedNs at a time is caught up as the program's own time.
  // The mapping between the clocks (virtualAt, hostAt) stays as it is.
  void owe(std::int64_t ns);
  std::int64_t owed() const { return owed_; }

  // The virtual time that corresponds to host time `hostNs`.
  Time virtualAt(std::int64_t hostNs) const;
  // The host time at which virtual time `virt` falls due.
  std::int64_t hostAt(Time virt) const;

 private:
  bool started_ = false;
  std::int64_t baseHost_ = 0;
  Time baseVirtual_ = 0;
  std::int64_t owed_ = 0;  // host time the program's waits still pay back
};

}  // namespace pc
