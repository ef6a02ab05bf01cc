/*
 * Reports a stick's absence or return only on a call where the fire count has moved, so plugging
 * or pulling one goes unreported until the next read; missing_ keeps a report from being repeated.
 */
#include "platform/host/devices/StickWatch.h"

namespace pc {

StickWatch::Change StickWatch::update(std::uint64_t fires, bool present) {
  const bool read = fires != fires_;
  fires_ = fires;
  if (!read) return Change::None;
  if (!present && !missing_) {
    missing_ = true;
    return Change::Missing;
  }
  if (present && missing_) {
    missing_ = false;
    return Change::Found;
  }
  return Change::None;
}

std::string StickWatch::MissingLine() { return "Joystick: the program reads the game port and none is plugged in"; }

std::string StickWatch::FoundLine(const std::string& stick) { return "Joystick: " + stick + " plugged in and read"; }

}  // namespace pc
