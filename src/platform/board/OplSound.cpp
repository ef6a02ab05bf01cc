#include "platform/board/OplSound.h"

#include <adplug/emuopl.h>

// The library's Nuked header is plain C without linkage declarations.
extern "C" {
#include <adplug/nukedopl.h>
}

#include <algorithm>

namespace pc {

bool OplEmulatorFromName(const std::string& name, OplEmulator* emulator) {
  if (name == "nuked") {
    *emulator = OplEmulator::Nuked;
  } else if (name == "fast") {
    *emulator = OplEmulator::Fast;
  } else {
    return false;
  }
  return true;
}

struct OplSound::NukedChip {
  opl3_chip chip;
  // Until a program first writes to it, the chip is silent, and nothing it
  // counts inside (its tremolo, vibrato, noise and envelope clocks) can be
  // heard: it is not run until then, and starts from its reset at the first
  // write. A program that never plays FM sound (TEST) so costs nothing.
  bool awake = false;

  // `count` samples of the left output at the chip's rate.
  void generate(std::int16_t* out, std::size_t count) {
    if (!awake) {
      std::fill(out, out + count, std::int16_t{0});
      return;
    }
    Bit16s frame[2];
    for (std::size_t i = 0; i < count; ++i) {
      OPL3_Generate(&chip, frame);
      out[i] = frame[0];
    }
  }
};

OplSound::OplSound(OplEmulator emulator, std::uint32_t outputRate) : emulator_(emulator), outputRate_(outputRate) {
  if (emulator_ == OplEmulator::Fast) {
    fast_ = std::make_unique<CEmuopl>(static_cast<int>(outputRate_), true, false);  // 16-bit mono
    fast_->init();
    return;
  }
  nuked_ = std::make_unique<NukedChip>();
  OPL3_Reset(&nuked_->chip, kChipRate);
  resampler_ = std::make_unique<Resampler>(
      kChipRate, outputRate_, [this](std::int16_t* out, std::size_t count) { nuked_->generate(out, count); });
}

OplSound::~OplSound() = default;

void OplSound::write(int reg, int value) {
  if (nuked_) {
    if (!nuked_->awake) {
      OPL3_Reset(&nuked_->chip, kChipRate);
      nuked_->awake = true;
    }
    OPL3_WriteReg(&nuked_->chip, static_cast<Bit16u>(reg & 0xFF), static_cast<Bit8u>(value));
  } else
    fast_->write(reg, value);
}

void OplSound::render(std::int16_t* out, std::size_t frames) {
  if (resampler_) {
    resampler_->render(out, frames);
    return;
  }
  while (frames > 0) {
    int n = static_cast<int>(std::min<std::size_t>(frames, 4096));
    fast_->update(out, n);
    out += n;
    frames -= static_cast<std::size_t>(n);
  }
}

}  // namespace pc
