#pragma once
// An FM instrument of 39 bytes: signature, name, and the eleven instrument
// bytes in the order of the SBI instrument format.
#include <cstdint>

struct FmVoice {
  char signature[4];            // "SBI" and a zero byte
  char name[19];                // zero-terminated
  std::uint8_t instrument[11];  // offsets 23..33, see the indices below
  std::uint8_t reserved[5];     // zero
};
static_assert(sizeof(FmVoice) == 39, "FmVoice is a 39-byte record");

// Indices into FmVoice::instrument (byte offset in the record minus 23).
// Modulator and carrier alternate; the carrier is always one higher.
enum FmVoiceByte : int {
  kFmModCharacter = 0,  // 20h: tremolo, vibrato, sustaining, key scaling, multiple
  kFmCarCharacter = 1,
  kFmModLevel = 2,  // 40h: key-scale level, total level
  kFmCarLevel = 3,
  kFmModAttackDecay = 4,  // 60h
  kFmCarAttackDecay = 5,
  kFmModSustainRelease = 6,  // 80h
  kFmCarSustainRelease = 7,
  kFmModWave = 8,  // E0h
  kFmCarWave = 9,
  kFmFeedbackConnection = 10,  // C0h, not written by FmSetVoice
};

// Operator selectors of the voice setters.
constexpr int kFmModulator = 0;
constexpr int kFmCarrier = 1;
constexpr int kFmBothOperators = 2;

// Voice setters: change one field of a voice in memory; the chip sees it at
// the next FmSetVoice.
void FmVoiceSetLevel(FmVoice& voice, int op, int value);         // bits 0-5, 0 = loudest
void FmVoiceSetWave(FmVoice& voice, int op, int value);          // bits 0-1
void FmVoiceSetSustaining(FmVoice& voice, int op);               // sets bit 5
void FmVoiceSetMultiple(FmVoice& voice, int op, int value);      // bits 0-3
void FmVoiceSetAttack(FmVoice& voice, int op, int value);        // bits 4-7
void FmVoiceSetDecay(FmVoice& voice, int op, int value);         // bits 0-3
void FmVoiceSetSustainLevel(FmVoice& voice, int op, int value);  // bits 4-7
void FmVoiceSetRelease(FmVoice& voice, int op, int value);       // bits 0-3
