// Start-up takes its choices from the setup file: the control mode, the
// sound choice and the joystick options held for the run, the sound off
// for "None", on the speaker for "PC Speaker" and on the FM chip for
// "Adlib/Sound Blaster". Each start runs in a child of its own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "shell/SimState.h"
#include "shell/Startup.h"
#include "sound/Sound.h"
#include "support/FlyingField.h"
#include "support/SetupFixture.h"

namespace {

// Starts up in the field and reports what the start-up chose.
void StartAndReport(const support::FlyingField& field) {
  if (chdir(field.dir().c_str()) != 0) std::_Exit(9);
  StartupOptions options;
  options.quickStart = 1;
  FrameLoopState loop;
  SetStartState(loop);
  StartUp(options, loop);
  std::fprintf(stderr, "mode %x sound %x joystick %x enabled %d fm %d\n", sim.choices.controlMode,
               sim.choices.soundChoice, sim.choices.joystickOptions, soundState.enabled, soundState.useFm);
  std::_Exit(0);
}

TEST(StartupSetupDeathTest, TheSetupFileGivesTheChoicesAndTheSoundPath) {
  struct Case {
    support::SetupChoices choices;
    const char* report;
  };
  const Case cases[] = {
      {{.controlMode = support::kKeyboardOnly, .soundChoice = support::kSoundNoneChoice},
       "mode 1 sound 10 joystick 0 enabled 0 fm 0"},
      {{.controlMode = support::kMouseMode, .soundChoice = support::kSoundSpeakerChoice, .joystickOptions = 5},
       "mode 4 sound 40 joystick 5 enabled 1 fm 0"},
      {{.controlMode = support::kKeyboardOnly, .soundChoice = support::kSoundFmChoice},
       "mode 1 sound 20 joystick 0 enabled 1 fm 1"},
  };
  for (const Case& c : cases) {
    support::FlyingField field({.setup = false});
    ASSERT_TRUE(support::WriteSetupFile(field.dir(), c.choices));
    EXPECT_EXIT(StartAndReport(field), ::testing::ExitedWithCode(0), c.report);
  }
}

}  // namespace
