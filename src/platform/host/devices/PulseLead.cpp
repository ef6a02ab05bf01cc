#include "platform/host/devices/PulseLead.h"

#include <algorithm>

namespace pc {

void PulseLead::waited(std::int64_t hostNs, std::int64_t waitNs) {
  waitNs = std::max<std::int64_t>(waitNs, 0);
  // A wait no longer than this one, and older, can no longer be the longest.
  while (!waits_.empty() && waits_.back().second <= waitNs) waits_.pop_back();
  waits_.emplace_back(hostNs, waitNs);
}

std::int64_t PulseLead::longestWait(std::int64_t hostNs) {
  while (!waits_.empty() && hostNs - waits_.front().first > kWindowNs) waits_.pop_front();
  return waits_.empty() ? 0 : waits_.front().second;
}

std::int64_t PulseLead::nextFrame(std::int64_t hostNs) {
  const std::int64_t target = std::clamp(longestWait(hostNs) + kMarginNs, kMinNs, kMaxNs);
  lead_ = target >= lead_ ? target : std::max(target, lead_ - kDownStepNs);
  return lead_;
}

void PulseLead::reset() {
  waits_.clear();
  lead_ = kStartNs;
}

}  // namespace pc
