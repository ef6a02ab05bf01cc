/*
 * Turns the output of timer channel 2 into samples and serves port 61h. A port write stores the
 * control bits and hands bit 0 to the timer as its gate; rendering then asks the timer for its
 * level at each frame's time. The object is a source of the mixer from construction to
 * destruction.
 */
#include "platform/board/Speaker.h"

#include <algorithm>

#include "platform/board/Board.h"

namespace pc {

namespace {
// The memory refresh toggles bit 4 of port 61h every 15 microseconds.
constexpr Time kRefreshClocks = 18;
}  // namespace

Speaker::Speaker(Board& board) : board_(board) {
  ports_ = board_.bus.map(0x61, 0x61, this);
  board_.audio.addSource(this);
}

Speaker::~Speaker() { board_.audio.removeSource(this); }

bool Speaker::sounding() const { return gate() && dataEnabled() && board_.pit.counting(2) && board_.pit.mode(2) == 3; }

double Speaker::frequency() const {
  if (!sounding()) return 0.0;
  return static_cast<double>(kPitHz) / board_.pit.reload(2, board_.now());
}

void Speaker::renderSamples(AudioStream, std::int16_t* out, std::size_t frames, std::uint64_t firstFrame) {
  if (!sounding()) {
    std::fill(out, out + frames, std::int16_t{0});
    return;
  }
  const Pit& pit = board_.pit;
  for (std::size_t i = 0; i < frames; ++i) {
    Time t = Audio::TimeOfFrame(firstFrame + i);
    out[i] = pit.output(2, t) ? kAmplitude : static_cast<std::int16_t>(-kAmplitude);
  }
}

std::uint8_t Speaker::in(std::uint16_t) {
  Time now = board_.now();
  std::uint8_t value = control_ & 0xCF;
  if ((now / kRefreshClocks) & 1) value |= 0x10;
  if (board_.pit.output(2, now)) value |= 0x20;
  return value;
}

void Speaker::out(std::uint16_t, std::uint8_t value) {
  // The hold comes before control_ changes because renderSamples() applies the present bits to its
  // whole block; earlier samples must be made with the old ones.
  Audio::Hold hold = (value & 0x03) != (control_ & 0x03) ? board_.audio.change() : board_.audio.hold();
  control_ = value;
  board_.pit.setGate(2, (value & 0x01) != 0);
}

}  // namespace pc
