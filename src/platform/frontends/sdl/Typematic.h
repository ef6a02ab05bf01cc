#pragma once
// The keyboard's typematic repeat as a PC gives it by default: a held key
// repeats after 500 ms, then about 10.9 times a second; only the key pressed
// last repeats, and releasing it stops the repeat. The host's own key repeat
// is ignored. Times are host microseconds.
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/frontends/sdl/KeyMap.h"

namespace pc::sdl {

class Typematic {
 public:
  static constexpr std::int64_t kDelayUs = 500000;
  static constexpr std::int64_t kPeriodUs = 91743;  // 10.9 characters a second

  // `key` names the physical key (its scancode); the press itself is queued
  // by the caller, the repeats come from due().
  void press(int key, BiosKey code, std::int64_t nowUs);
  void release(int key);
  void releaseAll() { held_.reset(); }
  // The repeats that fall due up to `nowUs`, oldest first.
  std::vector<BiosKey> due(std::int64_t nowUs);

 private:
  struct Held {
    int key;
    BiosKey code;
    std::int64_t next;
  };
  std::optional<Held> held_;
};

}  // namespace pc::sdl
