#pragma once
// Driver for the OPL2 FM synthesiser at ports 388h (index; status on read)
// and 389h (data). Channels run from 1 to 9. The driver keeps a copy of the
// per-channel registers A0h-A8h, B0h-B8h, C0h-C8h and of 08h and BDh, so a
// change of one bit field rewrites its register with the other fields
// intact.
#include <cstdint>

#include "sound/FmVoice.h"

constexpr std::uint16_t kFmIndexPort = 0x388;
constexpr std::uint16_t kFmDataPort = 0x389;

// Driver state, one copy, as at program start.
struct FmDriverState {
  std::uint8_t shadowA0[9] = {};
  std::uint8_t shadowB0[9] = {};
  std::uint8_t shadowC0[9] = {};
  std::uint8_t shadow08 = 0;
  std::uint8_t shadowBD = 0;
  FmVoice defaultVoice = {};
};
extern FmDriverState fmDriver;

// Index to 388h, 7 reads of 388h, value to 389h, 35 reads of 389h.
void FmWriteRegister(int reg, int value);
// The driver's pause: (x / 10) * 16 reads of the status port.
void FmDelay(int x);

// 1 if an OPL2 answers at 388h (its timer 1 runs out as a chip's does);
// then DefaultVoice is built. 0 otherwise, DefaultVoice untouched.
int FmDetect();
// Resets the chip and the shadows: every key off, DefaultVoice on all nine
// channels.
void FmInit();
// The voice's ten operator bytes to the channel's two operators; the
// feedback and connection register stays as it was.
void FmSetVoice(int channel, const FmVoice& voice);
// Low 8 bits to A0h+n, bits 8-9 into bits 0-1 of B0h+n.
void FmSetFNumber(int channel, int fnumber);
// Block 0-7 into bits 2-4 of B0h+n; 8 or more is ignored.
void FmSetBlock(int channel, int block);
// Bits 1-3 of C0h+n.
void FmSetFeedback(int channel, int feedback);
// Bit 0 of C0h+n: 0 = FM, 1 = additive.
void FmSetConnection(int channel, int connection);
// Sets bit 5 of B0h+n.
void FmKeyOn(int channel);
// Clears bit 5 of the shadow and writes 0 to B0h+n (the shadow keeps the
// block and F-number, so the next key-on sounds the same note again).
void FmKeyOff(int channel);
// Channels 1-3, volume 0-63: 3Fh - volume to the carrier's level register.
void FmSetCarrierVolume(int channel, int volume);
