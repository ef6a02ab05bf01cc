/*
 * The first call and each change of moment restart the stretch measured against kHeldUpNs.
 */
#include "platform/host/pacing/HeldUpWatch.h"

namespace pc {

bool HeldUpWatch::goingOn(std::uint64_t moment, std::int64_t hostNs) {
  if (!seen_ || moment != moment_) {
    seen_ = true;
    moment_ = moment;
    movedNs_ = hostNs;
  }
  return hostNs - movedNs_ <= kHeldUpNs;
}

}  // namespace pc
