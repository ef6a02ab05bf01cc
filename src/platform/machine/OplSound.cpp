/*
 * Turns OPL register writes into 16-bit mono samples through one of two emulators, picked at
 * construction. One is OplCore, which runs at kChipRate and is pulled by the resampler through a
 * callback; the other makes samples at the output rate itself. Either core_ and resampler_ or
 * chip_ alone is set, and write and render branch on that.
 */
#include "platform/machine/OplSound.h"

#include <adplug/emuopl.h>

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

OplSound::OplSound(OplEmulator emulator, std::uint32_t outputRate) : emulator_(emulator), outputRate_(outputRate) {
  if (emulator_ == OplEmulator::Fast) {
    chip_ = std::make_unique<CEmuopl>(static_cast<int>(outputRate_), true, false);  // 16-bit mono
    chip_->init();
    return;
  }
  core_ = std::make_unique<OplCore>();
  resampler_ = std::make_unique<Resampler>(kChipRate, outputRate_,
                                           [this](std::int16_t* out, std::size_t count) { core_->render(out, count); });
}

OplSound::~OplSound() = default;

void OplSound::write(int reg, int value) {
  if (core_)
    core_->write(reg, static_cast<std::uint8_t>(value));
  else
    chip_->write(reg, value);
}

void OplSound::render(std::int16_t* out, std::size_t frames) {
  if (resampler_) {
    resampler_->render(out, frames);
    return;
  }
  while (frames > 0) {
    // Pieces of at most 4096 keep the count within an int: 10000 frames go as 4096, 4096 and 1808.
    int n = static_cast<int>(std::min<std::size_t>(frames, 4096));
    chip_->update(out, n);
    out += n;
    frames -= static_cast<std::size_t>(n);
  }
}

}  // namespace pc
