#pragma once
// The PC speaker and port 61h. Bit 0 of port 61h is PIT channel 2's gate,
// bit 1 connects the channel's output to the speaker; with both set the
// speaker plays channel 2's square wave. Reads of 61h give the written
// bits 0-3 and 6-7, the refresh toggle in bit 4 and channel 2's output in
// bit 5.
#include <cstddef>
#include <cstdint>

#include "platform/board/Audio.h"
#include "platform/board/IoBus.h"

namespace pc {

class Board;

class Speaker : public PortDevice, public SoundSource {
 public:
  // The square wave's amplitude in the mixed output.
  static constexpr std::int16_t kAmplitude = 6000;

  explicit Speaker(Board& board);
  ~Speaker() override;

  bool gate() const { return (control_ & 0x01) != 0; }
  bool dataEnabled() const { return (control_ & 0x02) != 0; }
  // True while both gate bits are set and channel 2 runs a square wave.
  bool sounding() const;
  // The tone's frequency in Hz while sounding, else 0.
  double frequency() const;

  // Writes `frames` samples from sample index `firstFrame` on (sample n is
  // the moment n * kPitHz / 44100): the square wave, or silence. The wave
  // is channel 2's state at the sample's moment, so both streams are made
  // alike.
  void renderSamples(AudioStream stream, std::int16_t* out, std::size_t frames, std::uint64_t firstFrame) override;

  std::uint8_t in(std::uint16_t port) override;
  void out(std::uint16_t port, std::uint8_t value) override;

 private:
  PortMapping ports_;  // taken at power-on, given back when the chip goes
  Board& board_;
  std::uint8_t control_ = 0;
};

}  // namespace pc
