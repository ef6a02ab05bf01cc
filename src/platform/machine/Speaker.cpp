/*
 * Answers port 61h and makes the speaker's square wave from timer channel 2. Writes to the port
 * leave their bits in control_ and set the channel's gate; render then samples the timer's output
 * at the time of each frame, or gives silence when no tone is on.
 */
#include "platform/machine/Speaker.h"

#include <algorithm>

#include "platform/machine/Machine.h"

namespace pc {

namespace {
// The memory refresh toggles bit 4 of port 61h every 15 microseconds.
constexpr Time kRefreshClocks = 18;
}  // namespace

Speaker::Speaker(Machine& machine) : machine_(machine) { ports_ = machine_.bus.map(0x61, 0x61, this); }

bool Speaker::sounding() const {
  return gate() && dataEnabled() && machine_.pit.counting(2) && machine_.pit.mode(2) == 3;
}

double Speaker::frequency() const {
  if (!sounding()) return 0.0;
  return static_cast<double>(kPitHz) / machine_.pit.reload(2, machine_.now());
}

void Speaker::render(std::int16_t* out, std::size_t frames, std::uint64_t firstFrame) const {
  if (!sounding()) {
    std::fill(out, out + frames, std::int16_t{0});
    return;
  }
  const Pit& pit = machine_.pit;
  for (std::size_t i = 0; i < frames; ++i) {
    Time t = Audio::TimeOfFrame(firstFrame + i);
    out[i] = pit.output(2, t) ? kAmplitude : static_cast<std::int16_t>(-kAmplitude);
  }
}

std::uint8_t Speaker::in(std::uint16_t) {
  Time now = machine_.now();
  // Bits 4 and 5 are not read back from the last write but made from the clock and the timer: bit
  // 4 is clear for clocks 0 to 17 and set for 18 to 35.
  std::uint8_t value = control_ & 0xCF;
  if ((now / kRefreshClocks) & 1) value |= 0x10;
  if (machine_.pit.output(2, now)) value |= 0x20;
  return value;
}

void Speaker::out(std::uint16_t, std::uint8_t value) {
  // render looks at the present control bits, so the sound up to now must be made before they
  // change.
  if ((value & 0x03) != (control_ & 0x03)) machine_.audio.renderTo(machine_.now());
  control_ = value;
  machine_.pit.setGate(2, (value & 0x01) != 0);
}

}  // namespace pc
