/*
 * Keeps virtual time in step with the host's clock. An anchor pairs one host time with one virtual
 * time, and both conversions run at kPitHz from it; step() compares the two clocks and answers
 * with the virtual time to run to and the nanoseconds to wait.
 */
#include "platform/host/RealTimePacer.h"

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

// Moving the anchor later makes virtual time due later by the same amount. The clamp keeps the
// total debt within kMaxOwedNs.
void RealTimePacer::owe(std::int64_t ns) {
  ns = std::clamp<std::int64_t>(ns, 0, kMaxOwedNs - owed_);
  baseHost_ += ns;
  owed_ += ns;
}

Time RealTimePacer::virtualAt(std::int64_t hostNs) const {
  if (hostNs <= baseHost_) {
    Time back = static_cast<Time>(baseHost_ - hostNs) * kPitHz / kNsPerSecond;
    return back < baseVirtual_ ? baseVirtual_ - back : 0;
  }
  // Split the product so that it cannot overflow for any realistic uptime.
  auto ns = static_cast<Time>(hostNs - baseHost_);
  // For 2.5 s, whole is 2 and part is 500000000, giving two and a half times kPitHz.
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
  Time target = virtualAt(hostNs);
  if (virt < target) {
    Time cap = static_cast<Time>(kMaxCatchUpNs) * kPitHz / kNsPerSecond;
    // Restarting the anchor also clears any debt.
    if (target - virt > cap) {
      // A stall: forget all but the cap, and carry on from there.
      start(hostNs, virt + cap);
      return {virt + cap, 0};
    }
    return {target, 0};
  }
  // This can be slightly negative, because both conversions round down; hence the max with 0
  // below.
  std::int64_t lead = hostAt(virt) - hostNs;
  // A wait pays back what the frontend's own work took.
  const std::int64_t repaid = std::min(owed_, std::max<std::int64_t>(lead, 0));
  // With 2 ms owed and a lead of 5 ms, the anchor moves back 2 ms and the wait shrinks to 3 ms.
  baseHost_ -= repaid;
  owed_ -= repaid;
  lead -= repaid;
  return {virt, lead >= kMinSleepNs ? lead : 0};
}

}  // namespace pc
