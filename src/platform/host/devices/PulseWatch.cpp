/*
 * Turns successive readings of a pulse counter into single Lost and Back events. A pulse shows
 * only as a difference from the count of the previous call, and silence is noticed only inside a
 * call, so the caller has to keep polling.
 */
#include "platform/host/devices/PulseWatch.h"

#include <algorithm>

namespace pc {

PulseWatch::Change PulseWatch::update(Time now, bool listening, std::uint64_t pulses, Time lastPulse) {
  const bool began = listening && !listening_;
  listening_ = listening;
  const bool pulsed = pulses != pulses_;
  pulses_ = pulses;
  // The count was stored above even so: pulses that came while nobody listened are not taken for
  // new ones later.
  if (!listening) return Change::None;
  // What came before the program listened does not count.
  if (began) since_ = now;
  if (pulsed && !began) since_ = std::max(since_, lastPulse);
  if (lost_ && pulsed && !began) {
    lost_ = false;
    return Change::Back;
  }
  // The min gives a silence of 0 when since_ lies after now.
  if (!lost_ && now - std::min(now, since_) >= kSilence) {
    lost_ = true;
    return Change::Lost;
  }
  return Change::None;
}

std::string PulseWatch::LostLine(const std::string& source) { return "Transmitter: no pulses for 2 s from " + source; }

std::string PulseWatch::BackLine(const std::string& source) { return "Transmitter: pulses again from " + source; }

std::string PulseWatch::Line(Change change, const std::string& source) {
  switch (change) {
    case Change::Lost: return LostLine(source);
    case Change::Back: return BackLine(source);
    case Change::None: break;
  }
  return {};
}

}  // namespace pc
