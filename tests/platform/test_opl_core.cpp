// The OPL2 core gives libadplug's Nuked emulator's samples (its left
// channel at the chip's own rate), sample for sample: for the sound of a
// flight's engine, for random register traffic over every register an
// OPL2 has (rhythm mode, feedback, the four waveforms, vibrato and tremolo
// included) cut into random stretches of rendering, and for a burst of
// writes larger than the write buffer.
#include <adplug/nemuopl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "platform/machine/OplCore.h"
#include "platform/machine/OplSound.h"

namespace {

// The two side by side, fed the same writes and rendered in the same
// stretches.
class Pair {
 public:
  Pair() : reference_(static_cast<int>(pc::OplSound::kChipRate)) { reference_.init(); }

  void write(int reg, int value) {
    core_.write(reg, static_cast<std::uint8_t>(value));
    reference_.write(reg, value);
  }

  // Renders `count` samples from both; the index of the first that differs
  // (from the start of the run), or -1.
  long long render(std::size_t count) {
    std::vector<std::int16_t> mine(count), stereo(2 * count);
    core_.render(mine.data(), count);
    reference_.update(stereo.data(), static_cast<int>(count));
    for (std::size_t i = 0; i < count; ++i) {
      if (mine[i] != stereo[2 * i]) return static_cast<long long>(rendered_ + i);
    }
    for (std::int16_t v : mine) nonZero_ += v != 0;
    rendered_ += count;
    return -1;
  }

  std::size_t nonZero() const { return nonZero_; }

 private:
  pc::OplCore core_;
  CNemuopl reference_;
  std::size_t rendered_ = 0;
  std::size_t nonZero_ = 0;
};

// An engine as a flight plays it: one voice with feedback, its pitch
// moved in small steps every few milliseconds, the key held.
TEST(OplCoreTest, EngineSoundIsTheReferenceSampleForSample) {
  Pair pair;
  const int setup[][2] = {{0x01, 0x20}, {0x20, 0x21}, {0x23, 0x21}, {0x40, 0x10}, {0x43, 0x00}, {0x60, 0xF0},
                          {0x63, 0xF0}, {0x80, 0x00}, {0x83, 0x00}, {0xC0, 0x0A}, {0xE0, 0x00}, {0xE3, 0x00}};
  for (const auto& w : setup) pair.write(w[0], w[1]);
  for (int step = 0; step < 400; ++step) {
    const int fnum = 300 + (step * 7) % 500;
    pair.write(0xA0, fnum & 0xFF);
    pair.write(0xB0, 0x20 | (4 << 2) | (fnum >> 8));
    ASSERT_EQ(pair.render(497), -1) << "step " << step;
  }
  pair.write(0xB0, 0x00);  // key off: the release
  ASSERT_EQ(pair.render(20000), -1);
  EXPECT_GT(pair.nonZero(), 100000u);
}

int RandomRegister(std::mt19937& random) {
  static const int kGroups[] = {0x20, 0x40, 0x60, 0x80, 0xE0};
  switch (random() % 8) {
    case 0: return 0xA0 + static_cast<int>(random() % 9);
    case 1: return 0xB0 + static_cast<int>(random() % 9);
    case 2: return 0xC0 + static_cast<int>(random() % 9);
    case 3: return random() % 4 == 0 ? 0xBD : 0x08;
    case 4: return static_cast<int>(random() % 256);  // anything, unused ones too
    default: return kGroups[random() % 5] + static_cast<int>(random() % 0x16);
  }
}

TEST(OplCoreTest, RandomRegisterTrafficIsTheReferenceSampleForSample) {
  for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    Pair pair;
    for (int burst = 0; burst < 600; ++burst) {
      const int writes = static_cast<int>(random() % 12);
      for (int i = 0; i < writes; ++i) {
        const int reg = RandomRegister(random);
        int value = static_cast<int>(random() % 256);
        // Levels mostly audible, so that the comparison has sound to compare.
        if ((reg & 0xE0) == 0x40) value &= 0xCF;
        pair.write(reg, value);
      }
      ASSERT_EQ(pair.render(1 + random() % 400), -1) << "burst " << burst;
    }
    EXPECT_GT(pair.nonZero(), 10000u);
  }
}

TEST(OplCoreTest, BurstLargerThanTheWriteBufferIsTheReference) {
  Pair pair;
  std::mt19937 random(7);
  for (int i = 0; i < 3000; ++i) pair.write(RandomRegister(random), static_cast<int>(random() % 256));
  for (int i = 0; i < 100; ++i) ASSERT_EQ(pair.render(97), -1) << "stretch " << i;
  for (int i = 0; i < 1500; ++i) pair.write(0xA0 + i % 9, i & 0xFF);
  ASSERT_EQ(pair.render(20000), -1);
}

TEST(OplCoreTest, ResetIsPowerOn) {
  pc::OplCore core;
  core.write(0x20, 0x21);
  core.write(0x63, 0xF0);
  core.write(0xB0, 0x31);
  std::vector<std::int16_t> noise(5000);
  core.render(noise.data(), noise.size());
  core.reset();
  std::vector<std::int16_t> mine(5000), stereo(10000);
  core.write(0x23, 0x01);
  core.write(0x63, 0xF0);
  core.write(0xA0, 0x80);
  core.write(0xB0, 0x32);
  core.render(mine.data(), mine.size());
  CNemuopl reference(static_cast<int>(pc::OplSound::kChipRate));
  reference.init();
  for (auto w : {std::pair{0x23, 0x01}, {0x63, 0xF0}, {0xA0, 0x80}, {0xB0, 0x32}}) reference.write(w.first, w.second);
  reference.update(stereo.data(), 5000);
  for (std::size_t i = 0; i < mine.size(); ++i) ASSERT_EQ(mine[i], stereo[2 * i]) << "sample " << i;
}

}  // namespace
