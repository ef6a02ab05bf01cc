// The FM chip's sound at the mixer's rate: by default the chip's own
// emulator at 49 716 Hz, resampled. A tone comes out at its frequency and
// level up to 15 kHz and beyond; the resampler mirrors nothing back into
// the audible band; the same writes give the same samples, however the
// rendering is cut up; and the fast emulator makes the same tones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/board/OplSound.h"
#include "support/Spectrum.h"

namespace {

using pc::OplEmulator;
using pc::OplSound;
using support::Spectrum;

constexpr double kRate = 44100;

// A plain sine on channel 0: the modulator never sounds (attack rate 0),
// the carrier at full level with multiplier `multiple` (register value),
// frequency number `fnum` in `block`: f = fnum * 49716 / 2^(20 - block)
// times the multiplier.
void PlaySine(OplSound& chip, int multiple, int fnum, int block) {
  chip.write(0x01, 0x00);
  chip.write(0x20, 0x20);
  chip.write(0x40, 0x3F);
  chip.write(0x60, 0x00);
  chip.write(0x80, 0x0F);
  chip.write(0x23, 0x20 | multiple);
  chip.write(0x43, 0x00);
  chip.write(0x63, 0xF0);
  chip.write(0x83, 0x0F);
  chip.write(0xC0, 0x00);
  chip.write(0xA0, fnum & 0xFF);
  chip.write(0xB0, 0x20 | block << 2 | fnum >> 8);
}

double Hertz(int multiple, int fnum, int block) {
  const double factor = multiple == 0    ? 0.5
                        : multiple == 11 ? 10
                        : multiple == 13 ? 12
                        : multiple == 14 ? 15
                                         : multiple;
  return fnum * 49716.0 / std::pow(2.0, 20 - block) * factor;
}

std::vector<std::int16_t> Render(OplSound& chip, std::size_t frames) {
  std::vector<std::int16_t> out(frames);
  chip.render(out.data(), frames);
  return out;
}

struct Tone {
  const char* name;
  int multiple, fnum, block;
};

class OplToneTest : public testing::TestWithParam<Tone> {};

TEST_P(OplToneTest, ComesOutAtItsFrequencyAndFullLevelWithNoMirror) {
  const Tone tone = GetParam();
  const double hz = Hertz(tone.multiple, tone.fnum, tone.block);
  // The reference: a 1 kHz tone, at the same level.
  OplSound reference(OplEmulator::Nuked, kRate);
  PlaySine(reference, 1, 659, 5);
  Render(reference, 4410);  // the attack
  std::vector<std::int16_t> low = Render(reference, 32768);
  const Spectrum lowSpectrum(low.data(), low.size(), kRate);

  OplSound chip(OplEmulator::Nuked, kRate);
  PlaySine(chip, tone.multiple, tone.fnum, tone.block);
  Render(chip, 4410);
  std::vector<std::int16_t> s = Render(chip, 32768);
  const Spectrum spectrum(s.data(), s.size(), kRate);

  EXPECT_NEAR(spectrum.peakHz(20, kRate / 2), hz, 2 * spectrum.hzPerBin()) << tone.name;
  // Nothing lost: the same power as the 1 kHz tone, within 0.5 dB.
  const double power = spectrum.power(hz - 100, hz + 100);
  EXPECT_NEAR(Spectrum::Decibels(power / lowSpectrum.power(900, 1100)), 0.0, 0.5) << tone.name;
  // The chip's image at 49 716 - f, which a resampler that does not
  // filter folds back to 44 100 - (49 716 - f): at least 40 dB down.
  const double mirror = kRate - (OplSound::kChipRate - hz);
  if (mirror > 0) {
    EXPECT_LT(Spectrum::Decibels(spectrum.power(mirror - 100, mirror + 100) / power), -40) << tone.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Tones, OplToneTest,
                         testing::Values(Tone{"Hz8000", 8, 659, 5},     // 7999 Hz
                                         Tone{"Hz14906", 15, 655, 5},   // 14 906 Hz
                                         Tone{"Hz16409", 15, 721, 5},   // 16 409 Hz, mirror at 10 793 Hz
                                         Tone{"Hz18548", 15, 815, 5}),  // 18 548 Hz, mirror at 12 932 Hz
                         [](const testing::TestParamInfo<Tone>& info) { return std::string(info.param.name); });

TEST(OplSound, TheSameWritesGiveTheSameSamplesHoweverTheRenderingIsCut) {
  for (OplEmulator emulator : {OplEmulator::Nuked, OplEmulator::Fast}) {
    OplSound whole(emulator, kRate), pieces(emulator, kRate);
    PlaySine(whole, 1, 659, 5);
    PlaySine(pieces, 1, 659, 5);
    std::vector<std::int16_t> a = Render(whole, 10000), b;
    for (std::size_t n : {1u, 7u, 300u, 4096u, 1u, 5595u}) {
      std::vector<std::int16_t> part = Render(pieces, n);
      b.insert(b.end(), part.begin(), part.end());
    }
    EXPECT_EQ(a, b) << (emulator == OplEmulator::Nuked ? "nuked" : "fast");
  }
}

TEST(OplSound, TheFastEmulatorPlaysTheSameTone) {
  OplSound chip(OplEmulator::Fast, kRate);
  PlaySine(chip, 1, 659, 5);
  Render(chip, 4410);
  std::vector<std::int16_t> s = Render(chip, 32768);
  const Spectrum spectrum(s.data(), s.size(), kRate);
  EXPECT_NEAR(spectrum.peakHz(20, kRate / 2), Hertz(1, 659, 5), 2 * spectrum.hzPerBin());
  EXPECT_GT(Spectrum::Decibels(spectrum.power(900, 1100) / spectrum.total()), -1);
}

TEST(OplSound, EmulatorNames) {
  OplEmulator e = OplEmulator::Fast;
  EXPECT_TRUE(pc::OplEmulatorFromName("nuked", &e));
  EXPECT_EQ(e, OplEmulator::Nuked);
  EXPECT_TRUE(pc::OplEmulatorFromName("fast", &e));
  EXPECT_EQ(e, OplEmulator::Fast);
  EXPECT_FALSE(pc::OplEmulatorFromName("Nuked", &e));
  EXPECT_FALSE(pc::OplEmulatorFromName("", &e));
}

}  // namespace

namespace {

TEST(Resampler, PassesTheAudibleBandAndStopsWhatWouldFoldBack) {
  pc::Resampler r(49716, 44100, [](std::int16_t* out, std::size_t n) { std::fill(out, out + n, std::int16_t{0}); });
  for (double hz : {100.0, 5000.0, 10000.0, 15000.0, 17000.0, 18000.0})
    EXPECT_NEAR(20 * std::log10(r.response(hz)), 0.0, 0.1) << hz << " Hz";
  for (double hz : {24000.0, 25000.0, 28000.0, 33300.0, 40000.0, 49716.0 - 100.0})
    EXPECT_LT(20 * std::log10(r.response(hz)), -60) << hz << " Hz";
}

}  // namespace
