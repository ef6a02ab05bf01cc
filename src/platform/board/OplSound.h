#pragma once
// The sound of the OPL2, from one of two emulators, at the mixer's rate.
//
// Nuked (the default) is libadplug's Nuked OPL3 emulator, driven through
// its C interface: it runs at the chip's own rate of 49 716 Hz (the
// 3.58 MHz clock / 72), where its sound lies as the chip made it, and a
// windowed-sinc resampler (Resampler.h) brings it to the mixer's rate
// without mirroring anything back into the audible band. An OPL2 program
// never leaves the OPL3's compatibility mode, in which both outputs carry
// the same mix; the left one is the chip's sound.
//
// Fast is libadplug's MAME-derived emulator, rendering straight at the
// mixer's rate: a fraction of the cost, but its sound is computed at the
// wrong rate, so a tone near the chip's high end lands at another pitch.
//
// Either is deterministic: the same writes at the same samples give the
// same output, byte for byte.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/board/Resampler.h"

class Copl;

namespace pc {

enum class OplEmulator { Nuked, Fast };

// "nuked" or "fast"; false for anything else.
bool OplEmulatorFromName(const std::string& name, OplEmulator* emulator);

class OplSound {
 public:
  static constexpr std::uint32_t kChipRate = 49716;

  OplSound(OplEmulator emulator, std::uint32_t outputRate);
  ~OplSound();
  OplSound(const OplSound&) = delete;
  OplSound& operator=(const OplSound&) = delete;

  OplEmulator emulator() const { return emulator_; }
  void write(int reg, int value);
  // The next `frames` mono samples at the output rate.
  void render(std::int16_t* out, std::size_t frames);

 private:
  struct NukedChip;  // the library's chip state, kept out of this header

  OplEmulator emulator_;
  std::uint32_t outputRate_;
  std::unique_ptr<Copl> fast_;            // Fast
  std::unique_ptr<NukedChip> nuked_;      // Nuked
  std::unique_ptr<Resampler> resampler_;  // Nuked: chip rate to output rate
};

}  // namespace pc
