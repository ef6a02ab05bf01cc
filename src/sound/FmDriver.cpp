/*
 * Drives the FM chip through two ports: register changes end in FmWriteRegister, which sends the
 * index, then the value, and idles on port reads after each. The chip's registers cannot be read
 * back, so the bit-field setters change their own bits in a shadow byte and rewrite the whole
 * register from it. FmDetect has to succeed before FmInit, which loads the default voice that
 * FmDetect builds. Apart from FmSetCarrierVolume, the channel calls turn 1-9 into a register
 * offset 0-8 and drop other numbers.
 */
#include "sound/FmDriver.h"

#include <cstring>

#include "platform/dos/Ports.h"

FmDriverState fmDriver;

namespace {

constexpr int kChannels = 9;
// Modulator operator of each channel; its carrier is 3 higher.
constexpr std::uint8_t kOperatorOffset[kChannels] = {0x00, 0x01, 0x02, 0x08, 0x09, 0x0A, 0x10, 0x11, 0x12};

// Register offset n of a channel, or -1 for a channel outside 1-9 (such a
// call does nothing rather than write past the shadows).
int Offset(int channel) { return channel >= 1 && channel <= kChannels ? channel - 1 : -1; }

std::uint8_t Byte(unsigned value) { return static_cast<std::uint8_t>(value & 0xFF); }

void WriteB0(int n) { FmWriteRegister(0xB0 + n, fmDriver.shadowB0[n]); }
void WriteC0(int n) { FmWriteRegister(0xC0 + n, fmDriver.shadowC0[n]); }

const char kSignature[4] = {'S', 'B', 'I', 0};
const char kDefaultName[] = "SBFM Default Voice";
const std::uint8_t kDefaultInstrument[11] = {0x01, 0x11, 0x4F, 0x00, 0xF1, 0xF2, 0x53, 0x74, 0x00, 0x00, 0x00};

}  // namespace

void FmWriteRegister(int reg, int value) {
  pc::outp(kFmIndexPort, Byte(static_cast<unsigned>(reg)));
  // The chip needs time to take the index before the value arrives; these reads provide it, and
  // the longer run below covers the value.
  for (int i = 0; i < 7; ++i) pc::inp(kFmIndexPort);
  pc::outp(kFmDataPort, Byte(static_cast<unsigned>(value)));
  for (int i = 0; i < 35; ++i) pc::inp(kFmDataPort);
}

void FmDelay(int x) {
  // Only whole tens count: 90 gives 9 * 16 = 144 reads, and anything below 10 gives none.
  for (long long i = 0, reads = (x / 10) * 16LL; i < reads; ++i) pc::inp(kFmIndexPort);
}

int FmDetect() {
  FmWriteRegister(0x01, 0x00);
  FmWriteRegister(0x04, 0x60);  // mask and stop both timers
  FmWriteRegister(0x04, 0x80);  // reset the timer flags
  std::uint8_t s1 = pc::inp(kFmIndexPort);
  FmWriteRegister(0x02, 0xFF);  // timer 1 runs out after one 80 us step
  FmWriteRegister(0x04, 0x21);  // start timer 1, mask timer 2
  FmDelay(90);
  std::uint8_t s2 = pc::inp(kFmIndexPort);
  FmWriteRegister(0x04, 0x60);
  FmWriteRegister(0x04, 0x80);
  // The top three status bits are the timer flags: none may be set after the reset, and after the
  // run just the common flag and timer 1's, together C0h.
  if ((s1 & 0xE0) != 0x00 || (s2 & 0xE0) != 0xC0) return 0;

  std::memset(&fmDriver.defaultVoice, 0, sizeof fmDriver.defaultVoice);
  std::memcpy(fmDriver.defaultVoice.signature, kSignature, sizeof kSignature);
  std::memcpy(fmDriver.defaultVoice.name, kDefaultName, sizeof kDefaultName);
  std::memcpy(fmDriver.defaultVoice.instrument, kDefaultInstrument, sizeof kDefaultInstrument);
  return 1;
}

void FmInit() {
  std::memset(fmDriver.shadowA0, 0, sizeof fmDriver.shadowA0);
  std::memset(fmDriver.shadowB0, 0, sizeof fmDriver.shadowB0);
  std::memset(fmDriver.shadowC0, 0, sizeof fmDriver.shadowC0);
  fmDriver.shadow08 = 0;
  fmDriver.shadowBD = 0;
  FmWriteRegister(0x01, 0x00);
  fmDriver.shadowBD = 0xC0;  // deep tremolo, deep vibrato, rhythm mode off
  FmWriteRegister(0xBD, fmDriver.shadowBD);
  fmDriver.shadow08 = 0x00;
  FmWriteRegister(0x08, fmDriver.shadow08);
  // The cleared shadows go out as they are, so key, pitch, block and feedback bits all drop to
  // zero on the chip.
  for (int n = 0; n < kChannels; ++n) {
    FmWriteRegister(0xA0 + n, fmDriver.shadowA0[n]);
    FmWriteRegister(0xB0 + n, fmDriver.shadowB0[n]);
    FmWriteRegister(0xC0 + n, fmDriver.shadowC0[n]);
  }
  for (int channel = 1; channel <= kChannels; ++channel) FmSetVoice(channel, fmDriver.defaultVoice);
}

void FmSetVoice(int channel, const FmVoice& voice) {
  int n = Offset(channel);
  if (n < 0) return;
  int op = kOperatorOffset[n];
  // Without this bit the chip ignores the waveform bytes sent to the E0h group; FmInit clears it,
  // so each voice load sets it again.
  FmWriteRegister(0x01, 0x20);  // waveform select enable
  static constexpr int kGroups[5] = {0x20, 0x40, 0x60, 0x80, 0xE0};
  for (int g = 0; g < 5; ++g) {
    // Group g takes bytes 2g and 2g + 1: for channel 4 (op 08h), bytes 2 and 3 go to 48h and 4Bh.
    FmWriteRegister(kGroups[g] + op, voice.instrument[2 * g]);
    FmWriteRegister(kGroups[g] + op + 3, voice.instrument[2 * g + 1]);
  }
}

void FmSetFNumber(int channel, int fnumber) {
  int n = Offset(channel);
  if (n < 0) return;
  unsigned f = static_cast<unsigned>(fnumber);
  fmDriver.shadowA0[n] = Byte(f);
  FmWriteRegister(0xA0 + n, fmDriver.shadowA0[n]);
  // For 400 (190h), 90h went to A0h+n and 1 goes here. Key and block bits stay, so a sounding note
  // changes pitch without a new attack.
  fmDriver.shadowB0[n] = Byte((fmDriver.shadowB0[n] & ~0x03u) | ((f >> 8) & 0x03u));
  WriteB0(n);
}

void FmSetBlock(int channel, int block) {
  int n = Offset(channel);
  if (n < 0 || block < 0 || block > 7) return;
  fmDriver.shadowB0[n] = Byte((fmDriver.shadowB0[n] & ~0x1Cu) | (static_cast<unsigned>(block) << 2));
  WriteB0(n);
}

void FmSetFeedback(int channel, int feedback) {
  int n = Offset(channel);
  if (n < 0) return;
  fmDriver.shadowC0[n] = Byte((fmDriver.shadowC0[n] & ~0x0Eu) | ((static_cast<unsigned>(feedback) & 7u) << 1));
  WriteC0(n);
}

void FmSetConnection(int channel, int connection) {
  int n = Offset(channel);
  if (n < 0) return;
  fmDriver.shadowC0[n] = Byte((fmDriver.shadowC0[n] & ~0x01u) | (static_cast<unsigned>(connection) & 1u));
  WriteC0(n);
}

void FmKeyOn(int channel) {
  int n = Offset(channel);
  if (n < 0) return;
  fmDriver.shadowB0[n] = Byte(fmDriver.shadowB0[n] | 0x20u);
  WriteB0(n);
}

void FmKeyOff(int channel) {
  int n = Offset(channel);
  if (n < 0) return;
  fmDriver.shadowB0[n] = Byte(fmDriver.shadowB0[n] & ~0x20u);
  FmWriteRegister(0xB0 + n, 0x00);
}

void FmSetCarrierVolume(int channel, int volume) {
  // Channels 1-3 give 43h-45h, their carriers. Volume 63 writes 0, the loudest, and the zero top
  // bits clear the carrier's key-scale level.
  FmWriteRegister(Byte(0x42u + static_cast<unsigned>(channel)), Byte(0x3Fu - static_cast<unsigned>(volume)));
}
