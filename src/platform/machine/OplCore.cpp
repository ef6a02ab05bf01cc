// The OPL2 part of Nuked OPL3 1.7.4.
//
// Copyright (C) 2013-2016 Alexey Khokholov (Nuke.YKT): the emulator this
// follows, and its tables (the chip's ROMs as decapsulated by Matthew
// Gambrell and Olli Niemitalo). This file is free software; you can
// redistribute it and/or modify it under the terms of the GNU Lesser
// General Public License as published by the Free Software Foundation;
// either version 2.1 of the License, or (at your option) any later version.
// It is distributed in the hope that it will be useful, but WITHOUT ANY
// WARRANTY; without even the implied warranty of MERCHANTABILITY or FITNESS
// FOR A PARTICULAR PURPOSE. See the GNU Lesser General Public License for
// more details.
#include "platform/machine/OplCore.h"

namespace pc {

namespace {

enum : std::uint8_t { kCh2Op = 0, kChDrum = 3 };
// Separate bits, because a note and the rhythm register can hold the same operator at once: it is
// released when both are clear.
enum : std::uint8_t { kKeyNormal = 0x01, kKeyDrum = 0x02 };
enum : std::uint8_t { kEgOff = 0, kEgAttack = 1, kEgDecay = 2, kEgSustain = 3, kEgRelease = 4 };

// Attenuations for a quarter of a sine, falling from 0x859 to 0. CalcWave mirrors the index for
// the falling quarter. 0x100 of attenuation halves the output.
constexpr std::uint16_t kLogSin[256] = {
    0x859, 0x6c3, 0x607, 0x58b, 0x52e, 0x4e4, 0x4a6, 0x471, 0x443, 0x41a, 0x3f5, 0x3d3, 0x3b5, 0x398, 0x37e, 0x365,
    0x34e, 0x339, 0x324, 0x311, 0x2ff, 0x2ed, 0x2dc, 0x2cd, 0x2bd, 0x2af, 0x2a0, 0x293, 0x286, 0x279, 0x26d, 0x261,
    0x256, 0x24b, 0x240, 0x236, 0x22c, 0x222, 0x218, 0x20f, 0x206, 0x1fd, 0x1f5, 0x1ec, 0x1e4, 0x1dc, 0x1d4, 0x1cd,
    0x1c5, 0x1be, 0x1b7, 0x1b0, 0x1a9, 0x1a2, 0x19b, 0x195, 0x18f, 0x188, 0x182, 0x17c, 0x177, 0x171, 0x16b, 0x166,
    0x160, 0x15b, 0x155, 0x150, 0x14b, 0x146, 0x141, 0x13c, 0x137, 0x133, 0x12e, 0x129, 0x125, 0x121, 0x11c, 0x118,
    0x114, 0x10f, 0x10b, 0x107, 0x103, 0x0ff, 0x0fb, 0x0f8, 0x0f4, 0x0f0, 0x0ec, 0x0e9, 0x0e5, 0x0e2, 0x0de, 0x0db,
    0x0d7, 0x0d4, 0x0d1, 0x0cd, 0x0ca, 0x0c7, 0x0c4, 0x0c1, 0x0be, 0x0bb, 0x0b8, 0x0b5, 0x0b2, 0x0af, 0x0ac, 0x0a9,
    0x0a7, 0x0a4, 0x0a1, 0x09f, 0x09c, 0x099, 0x097, 0x094, 0x092, 0x08f, 0x08d, 0x08a, 0x088, 0x086, 0x083, 0x081,
    0x07f, 0x07d, 0x07a, 0x078, 0x076, 0x074, 0x072, 0x070, 0x06e, 0x06c, 0x06a, 0x068, 0x066, 0x064, 0x062, 0x060,
    0x05e, 0x05c, 0x05b, 0x059, 0x057, 0x055, 0x053, 0x052, 0x050, 0x04e, 0x04d, 0x04b, 0x04a, 0x048, 0x046, 0x045,
    0x043, 0x042, 0x040, 0x03f, 0x03e, 0x03c, 0x03b, 0x039, 0x038, 0x037, 0x035, 0x034, 0x033, 0x031, 0x030, 0x02f,
    0x02e, 0x02d, 0x02b, 0x02a, 0x029, 0x028, 0x027, 0x026, 0x025, 0x024, 0x023, 0x022, 0x021, 0x020, 0x01f, 0x01e,
    0x01d, 0x01c, 0x01b, 0x01a, 0x019, 0x018, 0x017, 0x017, 0x016, 0x015, 0x014, 0x014, 0x013, 0x012, 0x011, 0x011,
    0x010, 0x00f, 0x00f, 0x00e, 0x00d, 0x00d, 0x00c, 0x00c, 0x00b, 0x00a, 0x00a, 0x009, 0x009, 0x008, 0x008, 0x007,
    0x007, 0x007, 0x006, 0x006, 0x005, 0x005, 0x005, 0x004, 0x004, 0x004, 0x003, 0x003, 0x003, 0x002, 0x002, 0x002,
    0x002, 0x001, 0x001, 0x001, 0x001, 0x001, 0x001, 0x001, 0x000, 0x000, 0x000, 0x000, 0x000, 0x000, 0x000, 0x000};

// The fraction of a power of two, without its leading 0x400. CalcExp reads it backwards, since a
// larger attenuation must give a smaller output.
constexpr std::uint16_t kExp[256] = {
    0x000, 0x003, 0x006, 0x008, 0x00b, 0x00e, 0x011, 0x014, 0x016, 0x019, 0x01c, 0x01f, 0x022, 0x025, 0x028, 0x02a,
    0x02d, 0x030, 0x033, 0x036, 0x039, 0x03c, 0x03f, 0x042, 0x045, 0x048, 0x04b, 0x04e, 0x051, 0x054, 0x057, 0x05a,
    0x05d, 0x060, 0x063, 0x066, 0x069, 0x06c, 0x06f, 0x072, 0x075, 0x078, 0x07b, 0x07e, 0x082, 0x085, 0x088, 0x08b,
    0x08e, 0x091, 0x094, 0x098, 0x09b, 0x09e, 0x0a1, 0x0a4, 0x0a8, 0x0ab, 0x0ae, 0x0b1, 0x0b5, 0x0b8, 0x0bb, 0x0be,
    0x0c2, 0x0c5, 0x0c8, 0x0cc, 0x0cf, 0x0d2, 0x0d6, 0x0d9, 0x0dc, 0x0e0, 0x0e3, 0x0e7, 0x0ea, 0x0ed, 0x0f1, 0x0f4,
    0x0f8, 0x0fb, 0x0ff, 0x102, 0x106, 0x109, 0x10c, 0x110, 0x114, 0x117, 0x11b, 0x11e, 0x122, 0x125, 0x129, 0x12c,
    0x130, 0x134, 0x137, 0x13b, 0x13e, 0x142, 0x146, 0x149, 0x14d, 0x151, 0x154, 0x158, 0x15c, 0x160, 0x163, 0x167,
    0x16b, 0x16f, 0x172, 0x176, 0x17a, 0x17e, 0x181, 0x185, 0x189, 0x18d, 0x191, 0x195, 0x199, 0x19c, 0x1a0, 0x1a4,
    0x1a8, 0x1ac, 0x1b0, 0x1b4, 0x1b8, 0x1bc, 0x1c0, 0x1c4, 0x1c8, 0x1cc, 0x1d0, 0x1d4, 0x1d8, 0x1dc, 0x1e0, 0x1e4,
    0x1e8, 0x1ec, 0x1f0, 0x1f5, 0x1f9, 0x1fd, 0x201, 0x205, 0x209, 0x20e, 0x212, 0x216, 0x21a, 0x21e, 0x223, 0x227,
    0x22b, 0x230, 0x234, 0x238, 0x23c, 0x241, 0x245, 0x249, 0x24e, 0x252, 0x257, 0x25b, 0x25f, 0x264, 0x268, 0x26d,
    0x271, 0x276, 0x27a, 0x27f, 0x283, 0x288, 0x28c, 0x291, 0x295, 0x29a, 0x29e, 0x2a3, 0x2a8, 0x2ac, 0x2b1, 0x2b5,
    0x2ba, 0x2bf, 0x2c4, 0x2c8, 0x2cd, 0x2d2, 0x2d6, 0x2db, 0x2e0, 0x2e5, 0x2e9, 0x2ee, 0x2f3, 0x2f8, 0x2fd, 0x302,
    0x306, 0x30b, 0x310, 0x315, 0x31a, 0x31f, 0x324, 0x329, 0x32e, 0x333, 0x338, 0x33d, 0x342, 0x347, 0x34c, 0x351,
    0x356, 0x35b, 0x360, 0x365, 0x36a, 0x370, 0x375, 0x37a, 0x37f, 0x384, 0x38a, 0x38f, 0x394, 0x399, 0x39f, 0x3a4,
    0x3a9, 0x3ae, 0x3b4, 0x3b9, 0x3bf, 0x3c4, 0x3c9, 0x3cf, 0x3d4, 0x3da, 0x3df, 0x3e4, 0x3ea, 0x3ef, 0x3f5, 0x3fa};

// Frequency multipliers, times two: 1/2, 1, 2, ... 10, 10, 12, 12, 15, 15.
constexpr std::uint8_t kMult[16] = {1, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 20, 24, 24, 30, 30};
// Indexed by the top four bits of the ten-bit fNum.
constexpr std::uint8_t kKsl[16] = {0, 32, 40, 45, 48, 51, 53, 55, 56, 58, 59, 60, 61, 62, 63, 64};
// Indexed by regKsl. The shift of 8 clears the eight-bit egKsl, so a setting of 0 means no key
// scaling.
constexpr std::uint8_t kKslShift[4] = {8, 1, 2, 0};

// Envelope steps by row (kEgIncDesc), by the rate's low two bits, and by three bits of the sample
// timer, which spread the larger steps over a cycle of eight.
constexpr std::uint8_t kEgIncStep[3][4][8] = {
    {{0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}},
    {{0, 1, 0, 1, 0, 1, 0, 1}, {0, 1, 0, 1, 1, 1, 0, 1}, {0, 1, 1, 1, 0, 1, 1, 1}, {0, 1, 1, 1, 1, 1, 1, 1}},
    {{1, 1, 1, 1, 1, 1, 1, 1}, {2, 2, 1, 1, 1, 1, 1, 1}, {2, 2, 1, 1, 2, 2, 1, 1}, {2, 2, 2, 2, 2, 2, 1, 1}}};
constexpr std::uint8_t kEgIncDesc[16] = {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2};
// Indexed by the rate's upper four bits. A positive entry n lets the envelope move once in 2^n
// samples; a negative one moves it at each sample and doubles the step that many times.
constexpr std::int8_t kEgIncShift[16] = {0, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 0, -1, -2};

// Register offset (low five bits) to operator, -1 where there is none.
constexpr std::int8_t kAddressSlot[0x20] = {0,  1,  2,  3,  4,  5,  -1, -1, 6,  7,  8,  9,  10, 11, -1, -1,
                                            12, 13, 14, 15, 16, 17, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
// The first operator of each channel; its second one lies three further on, so channel 6 has
// operators 12 and 15.
constexpr std::uint8_t kChannelSlot[9] = {0, 1, 2, 6, 7, 8, 12, 13, 14};

// The operator's output of a phase at an attenuation, by waveform.
inline std::int16_t CalcExp(std::uint32_t level) {
  // The limit keeps the shift below at 31 or less, within the width of an int.
  if (level > 0x1FFF) level = 0x1FFF;
  // Level 0 gives (0x3FA | 0x400) << 1 = 4084, the loudest output, and level 0x100 gives 2042.
  return static_cast<std::int16_t>(((kExp[(level & 0xFF) ^ 0xFF] | 0x400) << 1) >> (level >> 8));
}

// The phase has ten bits: bit 9 picks the half of the wave, bit 8 the falling quarter, and the low
// eight index the table. Table value and envelope are both logarithmic, so adding them multiplies
// the amplitudes.
inline std::int16_t CalcWave(std::uint8_t waveform, std::uint16_t phase, std::uint16_t envelope) {
  std::uint16_t out = 0;
  std::uint16_t neg = 0;
  phase &= 0x3FF;
  // From an attenuation of 0x180 on, every level shifts down to nothing:
  // only the sine's sign is left.
  if (envelope >= 0x180) return (waveform == 0 && (phase & 0x200)) ? -1 : 0;
  switch (waveform) {
    case 0:  // sine
      // The sign is applied by inverting all bits, so 4084 turns into -4085 and a silent 0 into
      // -1.
      if (phase & 0x200) neg = 0xFFFF;
      out = (phase & 0x100) ? kLogSin[(phase & 0xFF) ^ 0xFF] : kLogSin[phase & 0xFF];
      break;
    case 1:  // half sine
      if (phase & 0x200)
        out = 0x1000;
      else
        out = (phase & 0x100) ? kLogSin[(phase & 0xFF) ^ 0xFF] : kLogSin[phase & 0xFF];
      break;
    case 2:  // absolute sine
      out = (phase & 0x100) ? kLogSin[(phase & 0xFF) ^ 0xFF] : kLogSin[phase & 0xFF];
      break;
    default:  // quarter sine, pulsed
      // Bit 9 is ignored, so the rising quarter comes twice in a cycle, each time followed by
      // silence.
      out = (phase & 0x100) ? 0x1000 : kLogSin[phase & 0xFF];
      break;
  }
  // The envelope is in steps of 8 level units: 32 envelope steps make 0x100 and halve the output.
  return static_cast<std::int16_t>(CalcExp(static_cast<std::uint32_t>(out + (envelope << 3))) ^ neg);
}

std::int16_t Clip(std::int32_t sample) {
  if (sample > 32767) return 32767;
  if (sample < -32768) return -32768;
  return static_cast<std::int16_t>(sample);
}

// Operators without tremolo point here, so envelopeCalc can add *s.trem without a test.
const std::uint8_t kNoTremolo = 0;

}  // namespace

OplCore::OplCore() { reset(); }

// Clears the state and then links the operators and channels by pointers into this object's own
// arrays. The links must be made after the clearing, and they hold only while those arrays stay
// where they are.
void OplCore::reset() {
  channel_ = {};
  slot_ = {};
  timer_ = 0;
  nts_ = 0;
  rhy_ = 0;
  vibpos_ = 0;
  // This and tremoloshift_ match what writing 0 to register 0xBD would set: the shallow vibrato
  // and tremolo.
  vibshift_ = 1;
  tremolo_ = 0;
  tremolopos_ = 0;
  tremoloshift_ = 4;
  // Must not be zero: the shift register in generate() would then stay at zero and the noise would
  // stop.
  noise_ = 0x306600;
  zeromod_ = 0;
  last_ = 0;
  started_ = false;
  writes_ = {};
  writeSampleCount_ = 0;
  writeCur_ = 0;
  writeLast_ = 0;
  writeLastTime_ = 0;
  for (Slot& s : slot_) {
    s.mod = &zeromod_;
    s.trem = &kNoTremolo;
  }
  for (std::size_t c = 0; c < channel_.size(); ++c) {
    Channel& ch = channel_[c];
    ch.slots[0] = &slot_[kChannelSlot[c]];
    ch.slots[1] = &slot_[kChannelSlot[c] + 3u];
    ch.slots[0]->channel = &ch;
    ch.slots[1]->channel = &ch;
    for (auto& o : ch.out) o = &zeromod_;
    ch.chtype = kCh2Op;
    channelSetupAlg(ch);
  }
}

// --- Envelope generator ---

std::uint8_t OplCore::envelopeCalcRate(const Slot& s, std::uint8_t regRate) const {
  // A register rate of 0 stops the envelope whatever the key scaling would add.
  if (regRate == 0) return 0;
  // Four steps per register unit plus the key scaling, full or a quarter of it. With regRate 5,
  // ksv 9 and regKsr clear the rate is 20 + 2 = 22. The limit is 0x3C, the rate envelopeKeyOn
  // treats as instant.
  std::uint8_t rate = static_cast<std::uint8_t>((regRate << 2) + (s.regKsr ? s.channel->ksv : (s.channel->ksv >> 2)));
  return rate > 0x3C ? 0x3C : rate;
}

void OplCore::envelopeUpdateKsl(Slot& s) {
  // More attenuation for higher notes. For fNum 0x200 and block 4 it is (56 << 2) - (4 << 5) = 96.
  // The largest result, 256 - 32 = 224, fits the eight bits of egKsl; low notes give negative
  // values, cut to 0.
  int ksl = (kKsl[s.channel->fNum >> 6] << 2) - ((0x08 - s.channel->block) << 5);
  s.egKsl = static_cast<std::uint8_t>(ksl < 0 ? 0 : ksl);
}

// egRate is a cached value, so this has to run after a change of egGen, of a rate register or of
// the channel's ksv. Sustain and release share the release rate.
void OplCore::envelopeUpdateRate(Slot& s) {
  switch (s.egGen) {
    case kEgOff:
    case kEgAttack: s.egRate = envelopeCalcRate(s, s.regAr); break;
    case kEgDecay: s.egRate = envelopeCalcRate(s, s.regDr); break;
    default: s.egRate = envelopeCalcRate(s, s.regRr); break;
  }
}

void OplCore::envelopeCalc(Slot& s) {
  // Taken from egRout before this sample's step, so a step is heard one sample later. The sum may
  // pass 0x1FF; CalcWave cuts off from 0x180.
  s.egOut = static_cast<std::int16_t>(s.egRout + (s.regTl << 2) + (s.egKsl >> kKslShift[s.regKsl]) + *s.trem);
  // The step of this sample, for the phases that move.
  auto increment = [this, &s]() -> int {
    const std::uint8_t rateH = s.egRate >> 2;
    const std::uint8_t rateL = s.egRate & 3;
    const int shift = kEgIncShift[rateH];
    if (shift > 0) {
      // Rate 22 splits into 5 and 2: shift 7 lets the envelope move every 128 samples, and the
      // pattern 0 1 1 1 0 1 1 1 makes six of eight such chances count.
      if ((timer_ & ((1 << shift) - 1)) != 0) return 0;
      return kEgIncStep[kEgIncDesc[rateH]][rateL][(timer_ >> shift) & 0x07];
    }
    return kEgIncStep[kEgIncDesc[rateH]][rateL][timer_ & 0x07] << (-shift);
  };
  switch (s.egGen) {
    case kEgOff: s.egRout = 0x1FF; break;
    case kEgAttack:
      // An attack ends at 0, full volume. The change of phase takes this sample, and the decay
      // moves from the next one.
      if (s.egRout == 0) {
        s.egGen = kEgDecay;
        envelopeUpdateRate(s);
        break;
      }
      // ~egRout is -(egRout + 1), so the attack slows down as it nears full volume: from 0x1FF a
      // step of 1 subtracts 64 and gives 447, while from 7 it subtracts 1.
      s.egRout = static_cast<std::int16_t>(s.egRout + (((~s.egRout) * increment()) >> 3));
      if (s.egRout < 0) s.egRout = 0;
      break;
    case kEgDecay:
      // The level is tested before the step, so a large step can carry egRout a little past the
      // sustain level. regSl 3 stands for 48.
      if (s.egRout >= s.regSl << 4) {
        s.egGen = kEgSustain;
        envelopeUpdateRate(s);
        break;
      }
      s.egRout = static_cast<std::int16_t>(s.egRout + increment());
      break;
    case kEgSustain:
      // With regType set the level holds until key-off. Otherwise it goes on falling at the
      // release rate though the key is still down.
      if (s.regType) break;
      [[fallthrough]];
    case kEgRelease:
      if (s.egRout >= 0x1FF) {
        s.egGen = kEgOff;
        s.egRout = 0x1FF;
        envelopeUpdateRate(s);
        break;
      }
      s.egRout = static_cast<std::int16_t>(s.egRout + increment());
      break;
  }
}

void OplCore::envelopeKeyOn(Slot& s, std::uint8_t type) {
  // An operator that is already keyed is not restarted; the new source just adds its bit.
  if (!s.key) {
    s.egGen = kEgAttack;
    envelopeUpdateRate(s);
    // At the top rate there is no attack phase: the operator starts at full volume and in decay.
    if ((s.egRate >> 2) == 0x0F) {
      s.egGen = kEgDecay;
      envelopeUpdateRate(s);
      s.egRout = 0;
    }
    s.pgPhase = 0;
  }
  s.key |= type;
}

void OplCore::envelopeKeyOff(Slot& s, std::uint8_t type) {
  if (!s.key) return;
  s.key = static_cast<std::uint8_t>(s.key & ~type);
  // The release starts from whatever level egRout has reached, even in the middle of an attack.
  if (!s.key) {
    s.egGen = kEgRelease;
    envelopeUpdateRate(s);
  }
}

// --- Phase generator, operators ---

void OplCore::phaseGenerate(Slot& s) {
  std::uint16_t fNum = s.channel->fNum;
  if (s.regVib) {
    // The vibrato depth is the top three bits of fNum, so it grows with the pitch. Over the eight
    // values of vibpos_ it runs 0, half, full, half, 0, then the same downwards. For fNum 580 and
    // vibshift_ 0 the depth is 4, a swing from 576 to 584.
    std::int8_t range = static_cast<std::int8_t>((fNum >> 7) & 7);
    if (!(vibpos_ & 3))
      range = 0;
    else if (vibpos_ & 1)
      range = static_cast<std::int8_t>(range >> 1);
    range = static_cast<std::int8_t>(range >> vibshift_);
    if (vibpos_ & 4) range = static_cast<std::int8_t>(-range);
    fNum = static_cast<std::uint16_t>(fNum + range);
  }
  const std::uint32_t basefreq = (static_cast<std::uint32_t>(fNum) << s.channel->block) >> 1;
  // The last shift undoes the doubling in kMult. With fNum 580, block 4 and regMult 1 the phase
  // gains 4640 a sample; the ten bits used start at bit 9, so a cycle of 2^19 takes about 113
  // samples.
  s.pgPhase += (basefreq * kMult[s.regMult]) >> 1;
}

// For the rhythm operators whose phase is made up by the caller: neither the operator's mod nor
// its feedback enters here.
void OplCore::slotGeneratePhase(Slot& s, std::uint16_t phase) {
  s.out = CalcWave(s.regWf, phase, static_cast<std::uint16_t>(s.egOut));
}

void OplCore::slotCalcFb(Slot& s) {
  if (s.channel->fb != 0)
    s.fbmod = static_cast<std::int16_t>((s.prout + s.out) >> (0x09 - s.channel->fb));
  else
    s.fbmod = 0;
  // Kept even without feedback, so that switching it on finds the right history. This must run
  // before the new output replaces s.out.
  s.prout = s.out;
}

// --- Channels ---

void OplCore::channelSetupAlg(Channel& c) {
  if (c.chtype == kChDrum) {
    // The out pointers are left alone here: channelUpdateRhythm has set them for the drums, and a
    // write to register 0xC6 must not undo that.
    c.slots[0]->mod = &c.slots[0]->fbmod;
    c.slots[1]->mod = (c.alg & 0x01) ? &zeromod_ : &c.slots[0]->out;
    return;
  }
  c.slots[0]->mod = &c.slots[0]->fbmod;
  // Either both operators are heard side by side, or the first modulates the phase of the second
  // and only the second is heard.
  if (c.alg & 0x01) {
    c.slots[1]->mod = &zeromod_;
    c.out[0] = &c.slots[0]->out;
    c.out[1] = &c.slots[1]->out;
  } else {
    c.slots[1]->mod = &c.slots[0]->out;
    c.out[0] = &c.slots[1]->out;
    c.out[1] = &zeromod_;
  }
  c.out[2] = &zeromod_;
  c.out[3] = &zeromod_;
}

void OplCore::channelUpdateRhythm(std::uint8_t data) {
  rhy_ = data & 0x3F;
  Channel& c6 = channel_[6];
  Channel& c7 = channel_[7];
  Channel& c8 = channel_[8];
  if (rhy_ & 0x20) {
    // Each drum is linked twice, so generate() adds it at double level.
    c6.out[0] = &c6.slots[1]->out;
    c6.out[1] = &c6.slots[1]->out;
    c6.out[2] = &zeromod_;
    c6.out[3] = &zeromod_;
    c7.out[0] = &c7.slots[0]->out;
    c7.out[1] = &c7.slots[0]->out;
    c7.out[2] = &c7.slots[1]->out;
    c7.out[3] = &c7.slots[1]->out;
    c8.out[0] = &c8.slots[0]->out;
    c8.out[1] = &c8.slots[0]->out;
    c8.out[2] = &c8.slots[1]->out;
    c8.out[3] = &c8.slots[1]->out;
    // The type has to be set before channelSetupAlg, which chooses its branch by it.
    for (std::size_t n = 6; n < 9; ++n) channel_[n].chtype = kChDrum;
    channelSetupAlg(c6);
    auto key = [this](Slot& s, bool on) { on ? envelopeKeyOn(s, kKeyDrum) : envelopeKeyOff(s, kKeyDrum); };
    key(*c7.slots[0], rhy_ & 0x01);  // hi-hat
    key(*c8.slots[1], rhy_ & 0x02);  // top cymbal
    key(*c8.slots[0], rhy_ & 0x04);  // tom
    key(*c7.slots[1], rhy_ & 0x08);  // snare
    key(*c6.slots[0], rhy_ & 0x10);  // bass drum
    key(*c6.slots[1], rhy_ & 0x10);
  } else {
    for (std::size_t n = 6; n < 9; ++n) {
      // With the type back to normal, channelSetupAlg restores the melodic outputs. Only the drum
      // key is released below, so a note still held by its own key goes on.
      channel_[n].chtype = kCh2Op;
      channelSetupAlg(channel_[n]);
      envelopeKeyOff(*channel_[n].slots[0], kKeyDrum);
      envelopeKeyOff(*channel_[n].slots[1], kKeyDrum);
    }
  }
}

void OplCore::channelWriteAB(Channel& c) {
  // The block and one bit of fNum: bit 9, or bit 8 when nts_ is set. Block 4 with fNum 0x244 gives
  // 9, or 8 with nts_. A change of nts_ reaches a channel at its next write of fNum or block.
  c.ksv = static_cast<std::uint8_t>((c.block << 1) | ((c.fNum >> (0x09 - nts_)) & 0x01));
  for (Slot* s : c.slots) {
    envelopeUpdateKsl(*s);
    envelopeUpdateRate(*s);
  }
}

void OplCore::writeRegister(int reg, std::uint8_t v) {
  const int regm = reg & 0xFF;
  const int slotIndex = kAddressSlot[regm & 0x1F];
  // Null for the gaps between operator registers; the operator cases below ignore such writes.
  Slot* s = slotIndex >= 0 ? &slot_[static_cast<std::size_t>(slotIndex)] : nullptr;
  switch (regm & 0xF0) {
    case 0x00:
      if ((regm & 0x0F) == 0x08) nts_ = (v >> 6) & 0x01;
      break;
    case 0x20:
    case 0x30:
      if (!s) break;
      s->trem = ((v >> 7) & 0x01) ? &tremolo_ : &kNoTremolo;
      s->regVib = (v >> 6) & 0x01;
      s->regType = (v >> 5) & 0x01;
      s->regKsr = (v >> 4) & 0x01;
      s->regMult = v & 0x0F;
      envelopeUpdateRate(*s);
      break;
    case 0x40:
    case 0x50:
      if (!s) break;
      s->regKsl = (v >> 6) & 0x03;
      s->regTl = v & 0x3F;
      envelopeUpdateKsl(*s);
      break;
    case 0x60:
    case 0x70:
      if (!s) break;
      s->regAr = (v >> 4) & 0x0F;
      s->regDr = v & 0x0F;
      envelopeUpdateRate(*s);
      break;
    case 0x80:
    case 0x90:
      if (!s) break;
      s->regSl = (v >> 4) & 0x0F;
      // The last setting skips ahead, so the decay runs to 31 << 4 = 496, close to silence,
      // instead of 240.
      if (s->regSl == 0x0F) s->regSl = 0x1F;
      s->regRr = v & 0x0F;
      envelopeUpdateRate(*s);
      break;
    case 0xE0:
    case 0xF0:
      if (s) s->regWf = v & 0x03;  // the OPL2's four waveforms
      break;
    case 0xA0:
      if ((regm & 0x0F) < 9) {
        Channel& c = channel_[static_cast<std::size_t>(regm & 0x0F)];
        c.fNum = static_cast<std::uint16_t>((c.fNum & 0x300) | v);
        channelWriteAB(c);
      }
      break;
    case 0xB0:
      if (regm == 0xBD) {
        // A set bit 7 gives a shift of 2 and a tremolo of up to 26 steps; a clear one gives 4 and
        // up to 6.
        tremoloshift_ = static_cast<std::uint8_t>((((v >> 7) ^ 1) << 1) + 2);
        vibshift_ = ((v >> 6) & 0x01) ^ 1;
        channelUpdateRhythm(v);
      } else if ((regm & 0x0F) < 9) {
        Channel& c = channel_[static_cast<std::size_t>(regm & 0x0F)];
        c.fNum = static_cast<std::uint16_t>((c.fNum & 0xFF) | ((v & 0x03) << 8));
        c.block = (v >> 2) & 0x07;
        // Pitch and scaling are updated before the key, so that an attack starting below uses the
        // new rates. Writing the key bit again while it is set changes the pitch without a
        // restart.
        channelWriteAB(c);
        for (Slot* slot : c.slots) (v & 0x20) ? envelopeKeyOn(*slot, kKeyNormal) : envelopeKeyOff(*slot, kKeyNormal);
      }
      break;
    case 0xC0:
      if ((regm & 0x0F) < 9) {
        Channel& c = channel_[static_cast<std::size_t>(regm & 0x0F)];
        c.fb = (v & 0x0E) >> 1;
        c.con = v & 0x01;
        c.alg = c.con;
        channelSetupAlg(c);
      }
      break;
  }
}

// Queues the write in a ring with the sample at which it falls due; generate() carries it out. Bit
// 0x200 of reg marks an entry still waiting.
void OplCore::write(int reg, std::uint8_t value) {
  PendingWrite& last = writes_[writeLast_];
  if (last.reg & 0x200) {
    // The buffer is full: the oldest write takes effect now.
    writeRegister(last.reg & 0x1FF, last.data);
    writeCur_ = static_cast<std::uint32_t>((writeLast_ + 1) % kWriteBuffer);
    // The clock jumps to the time of the write just forced through, so those behind it keep their
    // order and come due sooner.
    writeSampleCount_ = last.time;
  }
  last.reg = static_cast<std::uint16_t>((reg & 0xFF) | 0x200);
  last.data = value;
  // Writes are spaced at least kWriteDelay samples apart, and one that comes after a pause is due
  // at once.
  std::uint64_t time = writeLastTime_ + kWriteDelay;
  if (time < writeSampleCount_) time = writeSampleCount_;
  last.time = time;
  writeLastTime_ = time;
  writeLast_ = static_cast<std::uint32_t>((writeLast_ + 1) % kWriteBuffer);
}

// --- A sample ---

std::uint16_t OplCore::rhythmPhaseBit() const {
  // The hi-hat's and the top cymbal's shared bit, from the phases of the
  // hi-hat and cymbal operators.
  const std::uint16_t phase14 = (channel_[7].slots[0]->pgPhase >> 9) & 0x3FF;
  const std::uint16_t phase17 = (channel_[8].slots[1]->pgPhase >> 9) & 0x3FF;
  // Set when bit 3 of the hi-hat phase is set, when its bits 7 and 2 differ, or when bits 5 and 3
  // of the cymbal phase differ.
  return ((phase14 & 0x08) | (((phase14 >> 5) ^ phase14) & 0x04) | (((phase17 >> 2) ^ phase17) & 0x08)) ? 1 : 0;
}

// Runs once the phases of operators 12 to 14 have moved but before the cymbal's has, so the shared
// bit here mixes a new hi-hat phase with the cymbal's previous one.
void OplCore::generateRhythm1() {
  Channel& c7 = channel_[7];
  Channel& c8 = channel_[8];
  slotGenerate(*channel_[6].slots[0]);
  const std::uint16_t phasebit = rhythmPhaseBit();
  // hi-hat
  slotGeneratePhase(*c7.slots[0],
                    static_cast<std::uint16_t>((phasebit << 9) | (0x34 << ((phasebit ^ (noise_ & 0x01)) << 1))));
  // tom
  slotGeneratePhase(*c8.slots[0], static_cast<std::uint16_t>(c8.slots[0]->pgPhase >> 9));
}

// Runs after the mix, when both phases behind the shared bit are of this sample. The snare jumps
// between phases 0x100 and 0x000, or 0x200 and 0x300, with the noise; the cymbal between 0x100 and
// 0x300.
void OplCore::generateRhythm2() {
  Channel& c7 = channel_[7];
  slotGenerate(*channel_[6].slots[1]);
  const std::uint16_t phasebit = rhythmPhaseBit();
  const std::uint16_t phase14 = (c7.slots[0]->pgPhase >> 9) & 0x3FF;
  // snare
  slotGeneratePhase(*c7.slots[1],
                    static_cast<std::uint16_t>((0x100 << ((phase14 >> 8) & 0x01)) ^ ((noise_ & 0x01) << 8)));
  // top cymbal
  slotGeneratePhase(*channel_[8].slots[1], static_cast<std::uint16_t>(0x100 | (phasebit << 9)));
}

std::int16_t OplCore::generate() {
  // The modulators' feedback is taken from their last two outputs; the
  // carriers' own is never used.
  auto step = [this](Slot& s, bool modulator) {
    if (modulator) slotCalcFb(s);
    phaseGenerate(s);
    envelopeCalc(s);
  };
  for (std::size_t i = 0; i < 12; ++i) {
    // In each group of six the first three are modulators. They come first, so a carrier is
    // modulated by this sample's output.
    step(slot_[i], i % 6 < 3);
    slotGenerate(slot_[i]);
  }
  // All three phases move before any output is made, since the rhythm sounds draw on each other's
  // phases.
  for (std::size_t i = 12; i < 15; ++i) step(slot_[i], true);
  if (rhy_ & 0x20) {
    generateRhythm1();
  } else {
    for (std::size_t i = 12; i < 15; ++i) slotGenerate(slot_[i]);
  }
  // The mix is taken here, before the last three carriers are computed:
  // those still hold the sample before.
  std::int32_t mix = 0;
  for (const Channel& c : channel_) {
    const std::int16_t accm = static_cast<std::int16_t>(*c.out[0] + *c.out[1] + *c.out[2] + *c.out[3]);
    mix += accm;
  }
  for (std::size_t i = 15; i < 18; ++i) step(slot_[i], false);
  if (rhy_ & 0x20) {
    generateRhythm2();
  } else {
    for (std::size_t i = 15; i < 18; ++i) slotGenerate(slot_[i]);
  }

  // A shift register that moves once a sample; its low bit is the noise of the hi-hat and the
  // snare.
  noise_ = (noise_ & 0x01) ? ((noise_ ^ 0x800302) >> 1) : (noise_ >> 1);
  if ((timer_ & 0x3F) == 0x3F) tremolopos_ = static_cast<std::uint8_t>((tremolopos_ + 1) % 210);
  // The position moves every 64 samples and is folded into a triangle from 0 to 105 and back,
  // 13440 samples in all.
  tremolo_ = static_cast<std::uint8_t>((tremolopos_ < 105 ? tremolopos_ : 210 - tremolopos_) >> tremoloshift_);
  if ((timer_ & 0x3FF) == 0x3FF) vibpos_ = (vibpos_ + 1) & 7;
  ++timer_;

  // Due writes are carried out after the sample is made, so they are heard from the next one. The
  // queue is in time order, so the first entry not yet due ends the loop.
  while (writes_[writeCur_].time <= writeSampleCount_) {
    PendingWrite& w = writes_[writeCur_];
    // An entry already used still has an old time that looks due; without the mark it means the
    // queue is empty.
    if (!(w.reg & 0x200)) break;
    w.reg &= 0x1FF;
    writeRegister(w.reg, w.data);
    writeCur_ = static_cast<std::uint32_t>((writeCur_ + 1) % kWriteBuffer);
  }
  ++writeSampleCount_;
  return Clip(mix);
}

void OplCore::render(std::int16_t* out, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (!started_) {
      started_ = true;
      out[i] = 0;
      continue;
    }
    // The output lags behind generate(): the first sample is 0 without a call, the second is the
    // initial last_, also 0, and the third is the first one generated.
    const std::int16_t before = last_;
    last_ = generate();
    out[i] = before;
  }
}

}  // namespace pc
