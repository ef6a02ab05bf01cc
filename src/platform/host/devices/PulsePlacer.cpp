#include "platform/host/devices/PulsePlacer.h"

#include <algorithm>

namespace pc {

void PulsePlacer::freshStream(double sampleRate) {
  rate_ = sampleRate;
  lead_.reset();
  lastPosition_ = -1;
  leavingOut_ = false;
}

std::optional<Time> PulsePlacer::place(double position, std::int64_t startNs, Time now, const RealTimePacer& pacer) {
  // The program's clock as the host's: a pulse placed before it would be late.
  const std::int64_t clockNs = pacer.hostAt(now + 1);
  const auto sinceStartNs = static_cast<std::int64_t>(position * 1e9 / rate_);
  lead_.waited(clockNs, clockNs - (startNs + sinceStartNs));
  const bool frameStart = lastPosition_ < 0 || position - lastPosition_ > rate_ * kSyncGapSeconds;
  Time keepGap = 0;
  if (frameStart) {
    // A frame moved on because it came late, or a time base taken afresh
    // that lies earlier, must not eat the sync gap before this frame: the
    // receiver would miss the gap and put the channels into the wrong
    // slots. The gap keeps three quarters of its length at least, and the
    // frames win back the lateness a quarter gap at a time.
    if (lastPosition_ >= 0) keepGap = static_cast<Time>((position - lastPosition_) * 0.75 * kPitHz / rate_);
    frameStartNs_ = startNs;
    frameLeadNs_ = lead_.nextFrame(clockNs);
    leavingOut_ = false;
  }
  lastPosition_ = position;
  if (leavingOut_) return std::nullopt;

  Time at = pacer.virtualAt(frameStartNs_ + sinceStartNs + frameLeadNs_);
  const Time earliest = std::max({lastPulse_ + 1, lastPulse_ + keepGap, now + 1});
  if (at < earliest) {
    if (!frameStart && earliest - at > kMaxStretch) {
      leavingOut_ = true;
      return std::nullopt;
    }
    // The rest of this frame moves with this pulse, so its intervals stay
    // as they were sent.
    frameStartNs_ += static_cast<std::int64_t>((earliest - at) * 1'000'000'000 / kPitHz) + 1;
    at = earliest;
  }
  lastPulse_ = at;
  return at;
}

}  // namespace pc
