#pragma once
// Says when the transmitter's signal goes missing: a missing signal would
// otherwise look like a perfect one (every channel where the program puts
// a stick it does not hear). The watch looks at the parallel port's pulses
// only while the program listens to them (the port's interrupt enabled):
// once they have stopped for kSilence, or never came in that long since
// the program began to listen, it says so once; when they come back, it
// says that once. Pure code: the frontend hands in the port's state and
// says the lines where the pilot sees them.
#include <cstdint>
#include <string>

#include "platform/board/Clock.h"

namespace pc {

class PulseWatch {
 public:
  static constexpr Time kSilence = 2 * kPitHz;

  enum class Change { None, Lost, Back };

  // The port at virtual time `now`: whether the program listens, how many
  // pulses it has had in all and when the last came.
  Change update(Time now, bool listening, std::uint64_t pulses, Time lastPulse);
  bool lost() const { return lost_; }

  // The lines for a change, `source` naming where the pulses come from
  // ("the audio input \"X\"").
  static std::string LostLine(const std::string& source);
  static std::string BackLine(const std::string& source);
  // The line for `change`; empty for none.
  static std::string Line(Change change, const std::string& source);

 private:
  bool listening_ = false;
  bool lost_ = false;
  Time since_ = 0;  // the last pulse, or when the program began to listen if later
  std::uint64_t pulses_ = 0;
};

}  // namespace pc
