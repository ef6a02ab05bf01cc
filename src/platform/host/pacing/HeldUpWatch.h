#pragma once
// Tells the sound device's thread whether the program is still going on:
// it renders the chips' sound on for the device only while it is. The
// program's moment (the sample the mixer has reached for it) stands still
// for most of a frame while the program waits for a retrace; once it has
// stood still for kHeldUpNs of the host's time the program is held up (the
// host does not run it, or it works on without asking for the time), and
// the device falls silent until the program goes on, as it did before the
// device rendered for itself. Pure code: the device hands in the moment
// and the host's time.
#include <cstdint>

namespace pc {

class HeldUpWatch {
 public:
  static constexpr std::int64_t kHeldUpNs = 150'000'000;

  // Whether the device may render ahead now, the program's moment being
  // `moment` at the host's `hostNs`.
  bool goingOn(std::uint64_t moment, std::int64_t hostNs);

 private:
  bool seen_ = false;
  std::uint64_t moment_ = 0;
  std::int64_t movedNs_ = 0;
};

}  // namespace pc
