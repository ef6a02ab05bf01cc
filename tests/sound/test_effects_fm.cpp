// The engine and bump sounds on the emulated FM chip.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "SoundTestSupport.h"
#include "platform/machine/Machine.h"
#include "sound/FmDriver.h"
#include "sound/Sound.h"
#include "support/PortSpy.h"

namespace {

using Writes = std::vector<std::pair<std::uint8_t, std::uint8_t>>;
constexpr std::uint8_t kOp[4] = {0x00, 0x01, 0x02, 0x08};

class FmEffectsTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    spy = std::make_unique<support::PortSpy>(0x388, 0x389, &pc::Machine::get().opl2);
    SoundSetEnabled(1);
    SoundStart();
    ASSERT_EQ(soundState.useFm, 1);
  }
  // True when no register of FM channels 1-3 (frequency, key, feedback or
  // operators) was written since the last clear.
  bool EngineChannelsUntouched() const {
    for (auto [reg, value] : spy->registerWrites) {
      int low = reg & 0x0F;
      int group = reg & 0xF0;
      if ((group == 0xA0 || group == 0xB0 || group == 0xC0) && low <= 2) return false;
      if ((group >= 0x20 && group <= 0x90) || group == 0xE0 || group == 0xF0) {
        int op = reg & 0x1F;
        if (op <= 0x05) return false;  // operators 00h-02h and their carriers 03h-05h
      }
    }
    return true;
  }
  // What the driver wrote is what the chip holds.
  void TearDown() override {
    if (chipBehind) ExpectChipHoldsWhatWasWritten(*spy);
    SoundTest::TearDown();
  }
  bool chipBehind = true;
  std::unique_ptr<support::PortSpy> spy;
};

TEST_F(FmEffectsTest, StartBuildsTheFourEngineVoicesOnTheirChannels) {
  // Register 20h, 40h, 60h, 80h and E0h groups, the same on both operators.
  const std::uint8_t bytes[4][5] = {{0x20, 0x00, 0xF0, 0x05, 0x00},
                                    {0x21, 0x0A, 0xF0, 0x05, 0x00},
                                    {0x21, 0x0A, 0xF0, 0x05, 0x00},
                                    {0x24, 0x02, 0xF0, 0x05, 0x00}};
  const int groups[5] = {0x20, 0x40, 0x60, 0x80, 0xE0};
  for (int v = 0; v < 4; ++v) {
    for (int g = 0; g < 5; ++g) {
      EXPECT_EQ(spy->registers[groups[g] + kOp[v]], bytes[v][g]) << "voice " << v + 1;
      EXPECT_EQ(spy->registers[groups[g] + kOp[v] + 3], bytes[v][g]) << "voice " << v + 1;
      EXPECT_EQ(soundState.engineVoice[v].instrument[2 * g], bytes[v][g]);
      EXPECT_EQ(soundState.engineVoice[v].instrument[2 * g + 1], bytes[v][g]);
    }
    EXPECT_EQ(soundState.engineVoice[v].instrument[kFmFeedbackConnection], 0);
    EXPECT_EQ(soundState.engineVoice[v].signature[0], 0);
    EXPECT_EQ(soundState.engineVoice[v].name[0], 0);
  }
  // Feedback 5 and FM on the engine channels, feedback 1 and additive on
  // the bump channel; all silent at F-number 0, block 0.
  const std::uint8_t c0[4] = {0x0A, 0x0A, 0x0A, 0x03};
  for (int n = 0; n < 4; ++n) {
    EXPECT_EQ(spy->registers[0xC0 + n], c0[n]);
    EXPECT_EQ(spy->registers[0xA0 + n], 0);
    EXPECT_EQ(spy->registers[0xB0 + n], 0);
  }
  // The channels beyond 4 keep the default voice.
  EXPECT_EQ(spy->registers[0x20 + 0x09], 0x01);
  EXPECT_EQ(spy->registers[0x43 + 0x09], 0x00);
}

TEST_F(FmEffectsTest, EngineStartSetsBlocksThenFNumbersThenKeys) {
  spy->clear();
  EngineStart();
  const Writes expected = {{0xB0, 0x0C}, {0xB1, 0x0C}, {0xB2, 0x08},  // blocks 3, 3, 2
                           {0xA0, 0x45}, {0xB0, 0x0D}, {0xA1, 0x90},
                           {0xB1, 0x0D}, {0xA2, 0x45}, {0xB2, 0x09},   // 325, 400, 325
                           {0xB0, 0x2D}, {0xB1, 0x2D}, {0xB2, 0x29}};  // keys on
  EXPECT_EQ(spy->registerWrites, expected);
}

TEST_F(FmEffectsTest, EnginePitchSetsTheFNumberOfChannelsOneAndTwo) {
  const struct {
    float pitch;
    int fnumber;  // -1: the previous pitch keeps sounding
  } cases[] = {{460.0f, 460}, {89.9f, -1}, {90.0f, 90}, {90.9f, 90}, {1100.0f, 76}, {-5.0f, -1}, {1.0e30f, 1023}};
  EngineStart();
  int previous = 400;
  for (const auto& c : cases) {
    spy->clear();
    EnginePitch(c.pitch);
    int expected = c.fnumber < 0 ? previous : c.fnumber;
    if (c.fnumber < 0) {
      EXPECT_TRUE(spy->log.empty()) << c.pitch;
    }
    for (int n : {0, 1}) {
      EXPECT_EQ(spy->registers[0xA0 + n], expected & 0xFF) << c.pitch;
      EXPECT_EQ(spy->registers[0xB0 + n], 0x2C | (expected >> 8)) << c.pitch;  // key on, block 3
    }
    EXPECT_EQ(spy->registers[0xA2], 0x45) << c.pitch;  // the undertone stays
    EXPECT_EQ(spy->registers[0xB2], 0x29) << c.pitch;
    previous = expected;
  }
}

TEST_F(FmEffectsTest, EngineStopSilencesTheThreeEngineChannels) {
  EngineStart();
  spy->clear();
  EngineStop();
  const Writes expected = {{0xA0, 0x00}, {0xB0, 0x2C}, {0xA1, 0x00}, {0xB1, 0x2C}, {0xA2, 0x00},
                           {0xB2, 0x28}, {0xB0, 0x00}, {0xB1, 0x00}, {0xB2, 0x00}};
  EXPECT_EQ(spy->registerWrites, expected);
}

TEST_F(FmEffectsTest, BumpSoundsOnChannelFourOnlyWhileTheCounterRunsDown) {
  EngineStart();
  spy->clear();
  for (std::int16_t n = 4; n >= 0; --n) {
    Bump(n);
    bool on = n > 0;
    EXPECT_EQ(spy->registers[0xA3], on ? 0x90 : 0x00) << n;
    EXPECT_EQ(spy->registers[0xB3], on ? 0x2D : 0x00) << n;  // key on, block 3, F-number 400
  }
  EXPECT_EQ(fmDriver.shadowB0[3], 0x0C);  // key off, block 3 kept, F-number 0
  EXPECT_TRUE(EngineChannelsUntouched());
  EXPECT_EQ(spy->registers[0xB0], 0x2D);
  EXPECT_EQ(spy->registers[0xB1], 0x2D);
  EXPECT_EQ(spy->registers[0xB2], 0x29);
}

TEST_F(FmEffectsTest, SilenceReloadsTheDefaultVoicesAndStartBuildsTheEngineAnew) {
  EngineStart();
  SoundSilence();
  for (int n = 0; n < 9; ++n) EXPECT_EQ(spy->registers[0xB0 + n], 0) << n;
  EXPECT_EQ(spy->registers[0x20], 0x01);  // default voice on channel 1
  EXPECT_EQ(spy->registers[0x43], 0x00);

  SoundStart();
  EXPECT_EQ(spy->registers[0x20], 0x20);
  EXPECT_EQ(spy->registers[0x43], 0x00);
  EXPECT_EQ(spy->registers[0x41], 0x0A);
}

TEST_F(FmEffectsTest, LaterStartWithoutTheChipKeepsUsingFm) {
  spy = std::make_unique<support::PortSpy>(0x388, 0x389, nullptr);  // the chip stops answering
  chipBehind = false;
  SoundStart();
  EXPECT_EQ(soundState.useFm, 1);
}

}  // namespace
