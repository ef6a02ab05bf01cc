#include "platform/frontends/sdl/Typematic.h"

namespace pc::sdl {

void Typematic::press(int key, BiosKey code, std::int64_t nowUs) { held_ = Held{key, code, nowUs + kDelayUs}; }

void Typematic::release(int key) {
  if (held_ && held_->key == key) held_.reset();
}

std::vector<BiosKey> Typematic::due(std::int64_t nowUs) {
  std::vector<BiosKey> out;
  if (!held_) return out;
  // After a long stall only a keyboard buffer's worth would fit anyway.
  constexpr std::size_t kMaxBurst = 16;
  while (held_->next <= nowUs && out.size() < kMaxBurst) {
    out.push_back(held_->code);
    held_->next += kPeriodUs;
  }
  if (held_->next <= nowUs) held_->next = nowUs + kPeriodUs;
  return out;
}

}  // namespace pc::sdl
