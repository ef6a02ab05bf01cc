// What the effects sound like in the mixed output of the virtual PC.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "SoundTestSupport.h"
#include "platform/board/Audio.h"
#include "platform/machine/Machine.h"
#include "sound/Sound.h"
#include "support/AudioCapture.h"

namespace {

using Recorder = support::CaptureSink;

class EffectsAudioTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    // The mixer gets a pointer to this fixture's own recorder, so TearDown detaches it before the
    // recorder is destroyed.
    pc::Machine::get().audio.attach(&recorder);
    SoundSetEnabled(1);
  }
  void TearDown() override {
    pc::Machine::get().audio.detach(&recorder);
    SoundTest::TearDown();
  }
  // The RMS level of the next `ms` milliseconds.
  double Level(unsigned ms) {
    pc::Machine& m = pc::Machine::get();
    // Only samples from this call count, so a call whose result is dropped simply lets time pass.
    recorder.samples.clear();
    m.advanceTo(m.now() + pc::ClocksFromMilliseconds(ms));
    m.audio.flush();
    double sum = 0;
    for (std::int16_t s : recorder.samples) sum += double(s) * s;
    // Samples 3 and 4 give sqrt(25 / 2), about 3.54; an empty recording gives 0 instead of a
    // division by zero.
    return recorder.samples.empty() ? 0.0 : std::sqrt(sum / double(recorder.samples.size()));
  }
  Recorder recorder;
};

TEST_F(EffectsAudioTest, FmEngineDronesFromStartToStop) {
  SoundStart();
  ASSERT_EQ(soundState.useFm, 1);
  EXPECT_LT(Level(100), 1.0);
  EngineStart();
  double running = Level(200);
  EXPECT_GT(running, 1000.0);
  EnginePitch(700.0f);
  EXPECT_GT(Level(200), 100.0);
  EngineStop();
  Level(2000);  // the release
  // The limit is relative to the level measured while running, so it holds whatever the mixer's
  // scale.
  EXPECT_LT(Level(200), running / 10.0);
}

TEST_F(EffectsAudioTest, FmBumpSoundsOnTopOfSilence) {
  SoundStart();
  Bump(4);
  EXPECT_GT(Level(60), 100.0);
  Bump(0);
  Level(2000);
  // The two seconds before this let the keyed-off note die away.
  EXPECT_LT(Level(100), 10.0);
}

}  // namespace
