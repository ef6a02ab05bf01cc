/*
 * Edits single bit fields of an instrument held in memory. Each setter masks its value to the
 * field's width, shifts it into place and leaves the merge to SetField, which picks the modulator
 * byte, the carrier byte or both. Another operator selector changes nothing.
 */
#include "sound/FmVoice.h"

namespace {

// Replaces the bits of `mask` in the selected operator byte(s) of pair
// `first` (modulator) / `first + 1` (carrier).
void SetField(FmVoice& voice, int op, int first, unsigned mask, unsigned bits) {
  auto apply = [&](int index) {
    unsigned byte = voice.instrument[index];
    // Neighbouring fields survive: attack 5 on a byte F1h gives 01h | 50h = 51h, with the decay
    // still 1.
    voice.instrument[index] = static_cast<std::uint8_t>((byte & ~mask) | (bits & mask));
  };
  if (op == kFmModulator || op == kFmBothOperators) apply(first);
  if (op == kFmCarrier || op == kFmBothOperators) apply(first + 1);
}

// Unsigned before masking and shifting, so an out-of-range value wraps: a level of 64 becomes 0,
// the loudest.
unsigned Bits(int value) { return static_cast<unsigned>(value); }

}  // namespace

void FmVoiceSetLevel(FmVoice& voice, int op, int value) { SetField(voice, op, kFmModLevel, 0x3F, Bits(value) & 0x3F); }

void FmVoiceSetWave(FmVoice& voice, int op, int value) { SetField(voice, op, kFmModWave, 0x03, Bits(value) & 0x03); }

void FmVoiceSetSustaining(FmVoice& voice, int op) { SetField(voice, op, kFmModCharacter, 0x20, 0x20); }

void FmVoiceSetMultiple(FmVoice& voice, int op, int value) {
  SetField(voice, op, kFmModCharacter, 0x0F, Bits(value) & 0x0F);
}

void FmVoiceSetAttack(FmVoice& voice, int op, int value) {
  SetField(voice, op, kFmModAttackDecay, 0xF0, (Bits(value) & 0x0F) << 4);
}

void FmVoiceSetDecay(FmVoice& voice, int op, int value) {
  SetField(voice, op, kFmModAttackDecay, 0x0F, Bits(value) & 0x0F);
}

void FmVoiceSetSustainLevel(FmVoice& voice, int op, int value) {
  SetField(voice, op, kFmModSustainRelease, 0xF0, (Bits(value) & 0x0F) << 4);
}

void FmVoiceSetRelease(FmVoice& voice, int op, int value) {
  SetField(voice, op, kFmModSustainRelease, 0x0F, Bits(value) & 0x0F);
}
