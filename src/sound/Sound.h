#pragma once
// The simulator's sounds: an engine drone that follows the engine power and
// a bump tone at touchdown, on the OPL2 FM chip when one is found at
// start-up, else on the PC speaker. Every operation except SoundSetEnabled
// does nothing while sound is disabled.
#include <cstdint>

#include "sound/FmVoice.h"

// Module state, one copy, as at program start.
struct SoundState {
  std::int16_t enabled = 0;      // 0 until SoundSetEnabled(1)
  std::int16_t useFm = 0;        // 1 once the FM chip has been found and set up
  std::int16_t speakerOnly = 0;  // the PC speaker was chosen: no FM chip is looked for
  FmVoice engineVoice[4] = {};   // instruments of channels 1-4
};
extern SoundState soundState;

void SoundSetEnabled(int flag);
// With flag 1 the sounds go to the PC speaker even where an FM chip is
// fitted: SoundStart does not look for one.
void SoundSetSpeakerOnly(int flag);
// soundState and the FM driver's state (its shadows, its default voice)
// each a new record, as at program start (sound disabled, no FM chip
// found); the chips are left alone.
void ResetSound();
// Detects the FM chip and, when found, sets up the engine and bump voices.
void SoundStart();
// All sound off (FM: FmInit, which also reloads the default voices).
void SoundSilence();
void EngineStart();
void EngineStop();
// FM: F-number trunc(pitch) on channels 1 and 2 when pitch >= 90.
// Speaker: a tone of trunc(pitch / 4) Hz.
void EnginePitch(float pitch);
// n > 0 sounds the bump tone, n <= 0 ends it.
void Bump(std::int16_t n);
