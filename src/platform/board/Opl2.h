#pragma once
// The OPL2 FM synthesiser at 388h (index; status on reads) and 389h (data).
// The register file, the two timers and the status byte are modelled here
// from the clock, so that a program can detect the chip as on the real
// card; the sound itself comes from one of two emulators (OplSound.h),
// which get every register write at its own moment and render mono samples
// for the mixer.
//
// Timer 1 counts in 80-microsecond steps from the value of register 02h up
// to 256, timer 2 in 320-microsecond steps from register 03h; at each
// overflow an unmasked timer sets its flag. Register 04h: bit 0 starts
// timer 1, bit 1 timer 2, bit 6 masks timer 1, bit 5 timer 2; a write with
// bit 7 set clears both flags and changes nothing else. Status: bit 7 any
// flag, bit 6 timer 1, bit 5 timer 2; bits 1 and 2 read 1, as on an OPL2.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/board/Audio.h"
#include "platform/board/Clock.h"
#include "platform/board/IoBus.h"
#include "platform/board/OplSound.h"

namespace pc {

class Board;

class Opl2 : public PortDevice, public SoundSource {
 public:
  explicit Opl2(Board& board);
  ~Opl2() override;

  std::uint8_t registerValue(int reg) const { return registers_[static_cast<std::size_t>(reg & 0xFF)]; }
  std::uint8_t status(Time t);
  // What a write of `value` to 389h does with `reg` selected on 388h.
  void writeRegister(int reg, std::uint8_t value);

  // The emulator's next `frames` mono samples of the stream (each stream
  // has an emulator of its own, made when the stream is first asked for,
  // and each keeps its own place). The live stream's is made at the first
  // note instead: until a key is on, the chip is silent, and a program
  // that never plays a note (TEST) costs the device's thread nothing.
  void renderSamples(AudioStream stream, std::int16_t* out, std::size_t frames, std::uint64_t firstFrame) override;
  // Changes the emulator (Nuked at power-on); the new one gets the register
  // file as it stands.
  void useEmulator(OplEmulator emulator);
  OplEmulator emulator() const { return emulator_; }

  std::uint8_t in(std::uint16_t port) override;
  void out(std::uint16_t port, std::uint8_t value) override;

 private:
  PortMapping ports_;  // taken at power-on, given back when the chip goes
  struct Timer {
    Time step = 0;  // clocks per count
    bool running = false;
    bool masked = false;
    bool flag = false;
    Time period = 0;
    Time nextOverflow = 0;
  };
  void update(Time t);
  void control(std::uint8_t value);
  void start(Timer& timer, std::uint8_t countRegister, Time now);

  // An emulator with the register file as it stands.
  std::unique_ptr<OplSound> makeSound() const;

  Board& board_;
  OplEmulator emulator_ = OplEmulator::Nuked;
  std::unique_ptr<OplSound> sound_[kAudioStreams];  // the timeline's, the live stream's
  std::array<std::uint8_t, 256> registers_{};
  std::uint8_t index_ = 0;
  Timer timers_[2];
  bool sounded_ = false;  // a key has been on since power-on
};

}  // namespace pc
