#pragma once
// What the platform's tests hear the mixer with: a sink that keeps every
// sample (a sound device's, when live), and the PC speaker's tone as the
// console's sound() sets it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/board/Audio.h"
#include "platform/dos/Ports.h"

namespace support {

class CaptureSink : public pc::AudioSink {
 public:
  explicit CaptureSink(bool live = false) : live_(live) {}
  void write(const std::int16_t* mono, std::size_t frames) override {
    samples.insert(samples.end(), mono, mono + frames);
    ++calls;
  }
  bool live() const override { return live_; }
  std::vector<std::int16_t> samples;
  int calls = 0;

 private:
  bool live_;
};

// Programs PIT channel 2 for a square wave of `hz` and opens both gates.
inline void SpeakerTone(unsigned hz) {
  const unsigned count = static_cast<unsigned>(pc::kPitHz / hz);
  pc::outp(0x43, 0xB6);
  pc::outp(0x42, static_cast<std::uint8_t>(count & 0xFF));
  pc::outp(0x42, static_cast<std::uint8_t>(count >> 8));
  pc::outp(0x61, pc::inp(0x61) | 0x03);
}
inline void SpeakerOff() { pc::outp(0x61, pc::inp(0x61) & 0xFC); }

}  // namespace support
