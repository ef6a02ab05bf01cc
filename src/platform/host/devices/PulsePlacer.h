#pragma once
// Where in the program's time a transmitter's pulse, found on the line
// input, is handed to the parallel port. A pulse's host time is worked out
// from its sample's place in the stream, with the time base taken afresh
// only in the sync gaps, so that the channel intervals are exactly the
// sound card's; it is then put a lead later (PulseLead) so that it lies
// ahead of the program's clock and reaches the program as its own
// interrupt.
//
// A pulse that lies behind the clock all the same (the host held the
// program up) is late. The frame's first pulse moves on to the clock and
// the rest of its frame with it, so its intervals stay as they were sent.
// A later pulse of a frame whose first pulses are already handed over
// would stretch the interval before it by all its lateness: into the
// next channel's value, or past the sync threshold, where the receiver
// would take it for the gap and put the channels that follow into the
// wrong slots. Beyond a few microseconds it is left out with the rest of
// its frame, and a receiver that takes the longer interval until the next
// frame for its gap keeps those channels as they were, as it does through
// a bad frame. Pure code: host time comes in as nanoseconds.
#include <cstdint>
#include <optional>

#include "platform/board/Clock.h"
#include "platform/host/devices/PulseLead.h"
#include "platform/host/pacing/RealTimePacer.h"

namespace pc {

class PulsePlacer {
 public:
  // The most a late pulse may stretch the interval before it: 10 us, a
  // little over one step of the receiver's reading.
  static constexpr Time kMaxStretch = ClocksFromMicroseconds(10);
  // A gap between pulses longer than this is a sync gap.
  static constexpr double kSyncGapSeconds = 0.004;

  // A new stream of samples at `sampleRate`: positions start at 0 again
  // and the waits are forgotten; pulses still come after the last one
  // handed over.
  void freshStream(double sampleRate);

  // The pulse at sample `position` (see PpmEdgeFinder), with sample 0 taken
  // at host time `startNs`, taken by the program's thread with its clock at
  // `now`: the virtual time to hand it to the port at, or none when it is
  // left out.
  std::optional<Time> place(double position, std::int64_t startNs, Time now, const RealTimePacer& pacer);

 private:
  double rate_ = 44100;
  PulseLead lead_;
  double lastPosition_ = -1;
  // The time base a frame's pulses are placed with, and its lead: taken
  // afresh only at a frame's first pulse.
  std::int64_t frameStartNs_ = 0;
  std::int64_t frameLeadNs_ = 0;
  bool leavingOut_ = false;  // the rest of this frame is left out
  Time lastPulse_ = 0;
};

}  // namespace pc
