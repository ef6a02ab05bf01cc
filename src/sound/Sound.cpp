/*
 * Plays the engine and the bump either on the FM chip or on the PC speaker. SoundStart makes the
 * choice: useFm is set only once the chip has answered and its channels are ready, and the sound
 * calls branch on it. With sound disabled they do nothing. The enabled and speaker-only flags
 * therefore have to be set before SoundStart, and SoundStart has to run before the engine is
 * started.
 */
#include "sound/Sound.h"

#include <initializer_list>

#include "platform/dos/Conio.h"
#include "platform/dos/Truncate.h"
#include "sound/FmDriver.h"

SoundState soundState;

namespace {

// Engine channels 1 and 2 follow the pitch, channel 3 holds the undertone;
// the bump plays on channel 4.
constexpr int kBumpChannel = 4;
constexpr int kEngineIdleHz = 20;
constexpr int kBumpHz = 800;
constexpr int kBumpFNumber = 400;
constexpr int kBumpBlock = 3;

struct EngineVoiceSetting {
  int multiple;
  int level;
};
// Entry v serves channel v + 1, so the last one is the bump's; level 0 is the loudest.
constexpr EngineVoiceSetting kVoiceSettings[4] = {{0, 0}, {1, 10}, {1, 10}, {4, 2}};

void BuildEngineVoice(FmVoice& voice, const EngineVoiceSetting& setting) {
  for (int op : {kFmModulator, kFmCarrier}) FmVoiceSetAttack(voice, op, 15);
  for (int op : {kFmModulator, kFmCarrier}) FmVoiceSetDecay(voice, op, 0);
  for (int op : {kFmModulator, kFmCarrier}) FmVoiceSetSustainLevel(voice, op, 0);
  for (int op : {kFmModulator, kFmCarrier}) FmVoiceSetRelease(voice, op, 5);
  for (int op : {kFmModulator, kFmCarrier}) FmVoiceSetMultiple(voice, op, setting.multiple);
  for (int op : {kFmModulator, kFmCarrier}) FmVoiceSetWave(voice, op, 0);
  for (int op : {kFmModulator, kFmCarrier}) FmVoiceSetLevel(voice, op, setting.level);
  // Holds the tone for as long as the key is on; the release rate set above takes effect at
  // key-off.
  FmVoiceSetSustaining(voice, kFmBothOperators);
}

void SetUpChannel(int channel, int feedback, int connection) {
  FmSetFNumber(channel, 0);
  FmSetBlock(channel, 0);
  FmSetFeedback(channel, feedback);
  FmSetConnection(channel, connection);
}

}  // namespace

void SoundSetEnabled(int flag) { soundState.enabled = flag ? 1 : 0; }

void SoundSetSpeakerOnly(int flag) { soundState.speakerOnly = flag ? 1 : 0; }

void ResetSound() {
  soundState = SoundState{};
  fmDriver = FmDriverState{};
}

void SoundStart() {
  if (!soundState.enabled || soundState.speakerOnly) return;
  if (!FmDetect()) return;  // the speaker, unless an earlier start found the chip
  FmInit();
  for (int v = 0; v < 4; ++v) BuildEngineVoice(soundState.engineVoice[v], kVoiceSettings[v]);
  for (int channel = 1; channel <= 3; ++channel) SetUpChannel(channel, 5, 0);
  SetUpChannel(kBumpChannel, 1, 1);
  for (int channel = 1; channel <= 4; ++channel) FmSetVoice(channel, soundState.engineVoice[channel - 1]);
  soundState.useFm = 1;
}

void SoundSilence() {
  if (!soundState.enabled) return;
  // FmInit also puts the default voice on the channels, so SoundStart must run again before the
  // engine sounds as intended.
  if (soundState.useFm)
    FmInit();
  else
    pc::nosound();
}

void EngineStart() {
  if (!soundState.enabled) return;
  if (!soundState.useFm) {
    pc::sound(kEngineIdleHz);
    return;
  }
  FmSetBlock(1, 3);
  FmSetBlock(2, 3);
  FmSetBlock(3, 2);
  FmSetFNumber(1, 325);
  FmSetFNumber(2, 400);
  FmSetFNumber(3, 325);
  // Keyed last, so the notes start at their final pitch: channel 1 with block 3 and 325 (145h)
  // sends 20h | 0Ch | 01h = 2Dh to B0h.
  for (int channel = 1; channel <= 3; ++channel) FmKeyOn(channel);
}

void EngineStop() {
  if (!soundState.enabled) return;
  if (!soundState.useFm) {
    pc::nosound();
    return;
  }
  // The zero F-numbers also stay in the shadows, so a later start has to set the pitch again, as
  // EngineStart does.
  for (int channel = 1; channel <= 3; ++channel) FmSetFNumber(channel, 0);
  for (int channel = 1; channel <= 3; ++channel) FmKeyOff(channel);
}

void EnginePitch(float pitch) {
  if (!soundState.enabled) return;
  if (!soundState.useFm) {
    // An engine below 4 Hz has no tone to give: the speaker goes quiet
    // rather than being asked for a frequency of zero or less.
    int hertz = pc::TruncToInt32(pitch / 4.0);
    if (hertz > 0)
      pc::sound(static_cast<unsigned>(hertz));
    else
      pc::nosound();
    return;
  }
  // Below 90 the chip keeps its last pitch. Channel 3 is left alone, and the key bits stay set, so
  // the note runs on.
  if (pitch >= 90.0f) {
    int fnumber = pc::TruncToInt32(pitch);
    FmSetFNumber(1, fnumber);
    FmSetFNumber(2, fnumber);
  }
}

void Bump(std::int16_t n) {
  if (!soundState.enabled) return;
  // The speaker has one voice: the bump replaces the engine tone, and a call with n of 0 or less
  // leaves silence until the next engine call.
  if (!soundState.useFm) {
    if (n > 0)
      pc::sound(kBumpHz);
    else
      pc::nosound();
    return;
  }
  if (n > 0) {
    // Set on every bump, since the ending branch leaves the F-number at zero.
    FmSetFNumber(kBumpChannel, kBumpFNumber);
    FmSetBlock(kBumpChannel, kBumpBlock);
    FmKeyOn(kBumpChannel);
  } else {
    FmSetFNumber(kBumpChannel, 0);
    FmKeyOff(kBumpChannel);
  }
}
