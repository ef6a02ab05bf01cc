// With sound switched off nothing reaches any port, not even detection.
#include <gtest/gtest.h>

#include <memory>

#include "SoundTestSupport.h"
#include "platform/machine/Machine.h"
#include "sound/FmDriver.h"
#include "sound/Sound.h"
#include "support/PortSpy.h"

namespace {

// Each case starts and ends with the sound module as at program start.
using SoundDisabled = SoundTest;

TEST_F(SoundDisabled, NoOperationTouchesAPort) {
  for (std::int16_t useFm : {0, 1}) {
    pc::Machine::reset();
    support::PortSpy everything(0x0000, 0xFFFF, nullptr);
    SoundSetEnabled(0);
    soundState.useFm = useFm;
    SoundStart();
    EngineStart();
    EnginePitch(460.0f);
    EnginePitch(89.9f);
    Bump(4);
    Bump(0);
    EngineStop();
    SoundSilence();
    EXPECT_TRUE(everything.log.empty()) << "UseFm " << useFm;
    EXPECT_EQ(soundState.useFm, useFm);
  }
  soundState.useFm = 0;
}

TEST_F(SoundDisabled, SetEnabledActsWhateverTheFlagWas) {
  const struct {
    int flag;
    std::int16_t enabled;
  } cases[] = {{1, 1}, {0, 0}, {7, 1}, {0, 0}};
  for (const auto& c : cases) {
    SoundSetEnabled(c.flag);
    EXPECT_EQ(soundState.enabled, c.enabled) << c.flag;
  }
}

}  // namespace
