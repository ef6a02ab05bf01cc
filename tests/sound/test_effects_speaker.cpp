// The engine and bump sounds on the PC speaker, when no FM chip answers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "SoundTestSupport.h"
#include "platform/machine/Machine.h"
#include "sound/Sound.h"
#include "support/PortSpy.h"

namespace {

class SpeakerEffectsTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    // This must stand before SoundStart: with nothing behind the FM ports detection fails, and the
    // module falls back to the speaker.
    noChip = std::make_unique<support::PortSpy>(0x388, 0x389, nullptr);
    SoundSetEnabled(1);
    SoundStart();
    ASSERT_EQ(soundState.useFm, 0);
    // Drops the port accesses of detection itself, so that an empty log later speaks for the
    // effects alone.
    noChip->clear();
  }
  // The speaker's tone in Hz, 0 when silent.
  static double Tone() {
    const pc::Speaker& speaker = pc::Machine::get().speaker;
    return speaker.sounding() ? speaker.frequency() : 0.0;
  }
  std::unique_ptr<support::PortSpy> noChip;
};

TEST_F(SpeakerEffectsTest, EngineTonesFollowThePitchOverFour) {
  EngineStart();
  // The engine already has a tone before any EnginePitch call.
  EXPECT_NEAR(Tone(), 20.0, 0.5);
  const struct {
    float pitch;
    double hertz;  // 0: silent
  } cases[] = {
      {89.9f, 22.0},  // trunc(22.475)
      {91.9f, 22.0},  // trunc(22.975): truncated, not rounded
      {460.0f, 115.0},   {92.0f, 23.0},
      {3.9f, 0.0},  // below 4 there is no tone to give
      {-100.0f, 0.0},    {std::numeric_limits<float>::quiet_NaN(), 0.0},
      {4000.0f, 1000.0},
  };
  // The tolerance of 0.5 Hz absorbs the timer's whole-number divisor, yet still tells 22 from 23,
  // which rounding 91.9 / 4 would give.
  for (const auto& c : cases) {
    EnginePitch(c.pitch);
    EXPECT_NEAR(Tone(), c.hertz, 0.5) << c.pitch;
  }
  EngineStop();
  EXPECT_EQ(Tone(), 0.0);
  EXPECT_TRUE(noChip->log.empty()) << "the FM ports are left alone";
}

TEST_F(SpeakerEffectsTest, BumpReplacesTheEngineToneUntilTheNextPitch) {
  EngineStart();
  EnginePitch(460.0f);
  Bump(5);
  EXPECT_NEAR(Tone(), 800.0, 0.5);
  for (std::int16_t n = 4; n > 0; --n) {
    Bump(n);
    EXPECT_NEAR(Tone(), 800.0, 0.5) << n;
  }
  // The end of the bump does not bring the engine tone back; the speaker stays silent until
  // EnginePitch sets it again.
  Bump(0);
  EXPECT_EQ(Tone(), 0.0);
  EnginePitch(460.0f);
  EXPECT_NEAR(Tone(), 115.0, 0.5);
}

TEST_F(SpeakerEffectsTest, SilenceSwitchesTheSpeakerOff) {
  EngineStart();
  SoundSilence();
  EXPECT_EQ(Tone(), 0.0);
}

TEST_F(SpeakerEffectsTest, ALaterStartThatFindsTheChipSwitchesToFm) {
  // The fixture's start has settled on the speaker; with the chip now behind the ports, the next
  // start has to detect it.
  noChip = std::make_unique<support::PortSpy>(0x388, 0x389, &pc::Machine::get().opl2);
  SoundStart();
  EXPECT_EQ(soundState.useFm, 1);
  EngineStart();
  // Channel 2 holds key on (20h), block 3 (0Ch) and the high bits of F-number 400 = 190h (01h).
  EXPECT_EQ(pc::Machine::get().opl2.registerValue(0xB1), 0x2D);  // engine on FM now
}

}  // namespace
