#include "platform/host/pacing/RealTimePacer.h"

#include <algorithm>

namespace pc {

namespace {
constexpr std::int64_t kNsPerSecond = 1'000'000'000;
}

void RealTimePacer::start(std::int64_t hostNs, Time virt) {
  started_ = true;
  baseHost_ = hostNs;
  baseVirtual_ = virt;
  owed_ = 0;
}

void RealTimePacer::owe(std::int64_t ns) { owed_ += std::clamp<std::int64_t>(ns, 0, kMaxOwedNs - owed_); }

Time RealTimePacer::virtualAt(std::int64_t hostNs) const {
  if (hostNs <= baseHost_) {
    Time back = static_cast<Time>(baseHost_ - hostNs) * kPitHz / kNsPerSecond;
    return back < baseVirtual_ ? baseVirtual_ - back : 0;
  }
  // Split the product so that it cannot overflow for any realistic uptime.
  auto ns = static_cast<Time>(hostNs - baseHost_);
  Time whole = ns / kNsPerSecond, part = ns % kNsPerSecond;
  return baseVirtual_ + whole * kPitHz + part * kPitHz / kNsPerSecond;
}

std::int64_t RealTimePacer::hostAt(Time virt) const {
  if (virt < baseVirtual_) {
    Time back = baseVirtual_ - virt;
    return baseHost_ - static_cast<std::int64_t>(back / kPitHz * kNsPerSecond + back % kPitHz * kNsPerSecond / kPitHz);
  }
  Time ahead = virt - baseVirtual_;
  return baseHost_ + static_cast<std::int64_t>(ahead / kPitHz * kNsPerSecond + ahead % kPitHz * kNsPerSecond / kPitHz);
}

RealTimePacer::Step RealTimePacer::step(std::int64_t hostNs, Time virt) {
  if (!started_) start(hostNs, virt);
  // What is owed is a lag the clock keeps (the mapping between the two
  // clocks stays as it is: pulses and frames are timed by it).
  Time target = virtualAt(hostNs - owed_);
  if (virt < target) {
    Time cap = static_cast<Time>(kMaxCatchUpNs) * kPitHz / kNsPerSecond;
    if (target - virt > cap) {
      // A stall: forget all but the cap, and carry on from there.
      start(hostNs, virt + cap);
      return {virt + cap, 0};
    }
    return {target, 0};
  }
  // A wait pays back what the frontend's own work took: the clock runs on
  // without a sleep until it is level with the host's again.
  const std::int64_t lead = hostAt(virt) - hostNs;
  owed_ = std::clamp<std::int64_t>(-lead, 0, owed_);
  return {virt, lead >= kMinSleepNs ? lead : 0};
}

}  // namespace pc
