/*
 * Keeps the register file and timers, and feeds register writes to one emulator per audio stream.
 * A port write selects an index or passes data to writeRegister, which handles timer control,
 * stores the value and forwards it to the emulators that exist. Timers use no events: they catch
 * up with the clock when the status is read or register 04h is written.
 */
#include "platform/board/Opl2.h"

#include <algorithm>

#include "platform/board/Audio.h"
#include "platform/board/Board.h"

namespace pc {

Opl2::Opl2(Board& board) : board_(board) {
  sound_[StreamIndex(AudioStream::Timeline)] = std::make_unique<OplSound>(emulator_, Audio::kSampleRate);
  // Truncated to whole clocks: 95 here, 381 for the second timer.
  timers_[0].step = ClocksFromMicroseconds(80);
  timers_[1].step = ClocksFromMicroseconds(320);
  ports_ = board_.bus.map(0x388, 0x389, this);
  board_.audio.addSource(this);
}

// The body runs before the members are destroyed, so the source is withdrawn while sound_ still
// exists.
Opl2::~Opl2() { board_.audio.removeSource(this); }

void Opl2::update(Time t) {
  for (Timer& timer : timers_) {
    if (!timer.running || t < timer.nextOverflow) continue;
    // Skips all missed overflows at once: with nextOverflow 95, period 95 and t 300 it counts 3,
    // and the next falls at 380.
    Time overflows = (t - timer.nextOverflow) / timer.period + 1;
    timer.nextOverflow += overflows * timer.period;
    if (!timer.masked) timer.flag = true;
  }
}

std::uint8_t Opl2::status(Time t) {
  update(t);
  std::uint8_t s = 0x06;
  if (timers_[0].flag) s |= 0x40;
  if (timers_[1].flag) s |= 0x20;
  if (timers_[0].flag || timers_[1].flag) s |= 0x80;
  return s;
}

void Opl2::start(Timer& timer, std::uint8_t countRegister, Time now) {
  // At least one step even for count 255, so update never divides by zero.
  timer.period = (256 - static_cast<Time>(countRegister)) * timer.step;
  timer.nextOverflow = now + timer.period;
  timer.running = true;
}

void Opl2::control(std::uint8_t value) {
  Time now = board_.now();
  // Settles earlier overflows under the old masks, and before a reset clears the flags.
  update(now);
  if (value & 0x80) {
    timers_[0].flag = timers_[1].flag = false;
    return;
  }
  timers_[0].masked = (value & 0x40) != 0;
  timers_[1].masked = (value & 0x20) != 0;
  const std::uint8_t counts[2] = {registers_[0x02], registers_[0x03]};
  for (int i = 0; i < 2; ++i) {
    bool on = (value & (1u << i)) != 0;
    // A running timer keeps its period; a new count takes effect only after a stop and a start.
    if (on && !timers_[i].running) start(timers_[i], counts[i], now);
    if (!on) timers_[i].running = false;
  }
}

void Opl2::writeRegister(int reg, std::uint8_t value) {
  reg &= 0xFF;
  const Audio::Hold hold = board_.audio.change();
  if (reg == 0x04) {
    control(value);
    if (value & 0x80) return;  // the flag reset keeps the register as it was
  }
  registers_[static_cast<std::size_t>(reg)] = value;
  // A channel's key (B0h-B8h bit 5), or a drum's in rhythm mode (BDh).
  if ((reg >= 0xB0 && reg <= 0xB8 && (value & 0x20)) || (reg == 0xBD && (value & 0x20) && (value & 0x1F)))
    sounded_ = true;
  for (auto& sound : sound_)
    if (sound) sound->write(reg, value);
}

std::unique_ptr<OplSound> Opl2::makeSound() const {
  auto sound = std::make_unique<OplSound>(emulator_, Audio::kSampleRate);
  // Only register values carry over, not the old emulator's place in a note. Register 04h is left
  // out because the timers live in this class.
  for (int reg = 0x01; reg <= 0xF5; ++reg)
    if (reg != 0x04) sound->write(reg, registers_[static_cast<std::size_t>(reg)]);
  return sound;
}

void Opl2::renderSamples(AudioStream stream, std::int16_t* out, std::size_t frames, std::uint64_t) {
  std::unique_ptr<OplSound>& sound = sound_[StreamIndex(stream)];
  if (!sound && stream == AudioStream::Live && !sounded_) {
    // No key has been on: every emulator gives silence here.
    std::fill_n(out, frames, std::int16_t{0});
    return;
  }
  if (!sound) sound = makeSound();
  sound->render(out, frames);
}

void Opl2::useEmulator(OplEmulator emulator) {
  if (emulator == emulator_) return;
  const Audio::Hold hold = board_.audio.change();
  emulator_ = emulator;
  // makeSound reads emulator_, so that is set first; streams without an emulator stay empty.
  for (auto& sound : sound_)
    if (sound) sound = makeSound();
}

std::uint8_t Opl2::in(std::uint16_t port) {
  if (port == 0x388) return status(board_.now());
  return 0xFF;
}

void Opl2::out(std::uint16_t port, std::uint8_t value) {
  if (port == 0x388) {
    index_ = value;
  } else {
    writeRegister(index_, value);
  }
}

}  // namespace pc
