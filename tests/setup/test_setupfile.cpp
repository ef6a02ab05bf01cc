// skyrig.cfg: written and read field by field as its layout says, the
// choices read back as masks, invalid and short files, and a save that
// cannot be completed leaving the file it would have replaced.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "SetupTestSupport.h"
#include "support/FileSizeLimit.h"

namespace {

using support::SetupChoices;
using support::SetupFileBytes;

// Selects the items of setupConfig as the choices say.
void Choose(const SetupChoices& c) {
  // Control modes are bits in a mask, so several can be selected at once. Both branches write
  // State, which also clears what an earlier call had selected.
  for (int i = 1; i <= 4; ++i)
    setupConfig.MainTable[i].State = (c.controlMode & setupConfig.MainTable[i].Value) ? 1 : 0;
  // The sound is compared as a whole value, not bit by bit, so an item is selected only on an
  // exact match.
  for (int i = 9; i <= 11; ++i) setupConfig.MainTable[i].State = c.soundChoice == setupConfig.MainTable[i].Value;
  for (int i = 1; i <= 3; ++i)
    setupConfig.JoystickTable[i].State = (c.joystickOptions & setupConfig.JoystickTable[i].Value) ? 1 : 0;
  for (int n = 0; n < kChannels; ++n) {
    setupConfig.ChannelFunction[n] = c.channelFunction[static_cast<std::size_t>(n)];
    setupConfig.ChannelReversed[n] = c.channelReversed[static_cast<std::size_t>(n)];
  }
}

// Between them the cases vary each group: keyboard leaves every field at the helper's default,
// joystick's 0x05 sets two separate option bits, and radio reorders the channels, gives two of
// them 8 (no function) and reverses the first, third and last.
std::vector<SetupChoices> SomeChoices() {
  SetupChoices keyboard;
  SetupChoices mouse{.controlMode = support::kMouseMode, .soundChoice = support::kSoundSpeakerChoice};
  SetupChoices joystick{
      .controlMode = support::kJoystickMode, .soundChoice = support::kSoundFmChoice, .joystickOptions = 0x05};
  SetupChoices radio{.controlMode = support::kRadioMode,
                     .soundChoice = support::kSoundFmChoice,
                     .channelFunction = {3, 2, 1, 0, 8, 8, 6, 7},
                     .channelReversed = {1, 0, 1, 0, 0, 0, 0, 1}};
  return {keyboard, mouse, joystick, radio};
}

TEST_F(SetupTest, TheDefaultsFlyWithTheKeyboardSilentAndAskForCalibration) {
  EXPECT_EQ(ControlMode(), 0x01);
  EXPECT_EQ(SoundChoice(), 0x10);
  // 80h is the calibrate bit: set in the defaults, gone after a valid load.
  EXPECT_EQ(JoystickOptions(), 0x80);
  for (int n = 0; n < kChannels; ++n) {
    EXPECT_EQ(setupConfig.ChannelFunction[n], n);
    EXPECT_EQ(setupConfig.ChannelReversed[n], 0);
  }
}

TEST_F(SetupTest, ASavedFileHoldsTheEightyFourBytesOfItsLayout) {
  for (const SetupChoices& c : SomeChoices()) {
    // setupConfig is not reset between rounds, so this also shows that a save carries nothing over
    // from the previous choices.
    Choose(c);
    ASSERT_EQ(SaveSetup(), 1);
    const std::vector<std::uint8_t> bytes = FileBytes();
    ASSERT_EQ(bytes.size(), 84u);
    // The header is spelled out here, apart from the helper's bytes: four bytes of magic, then
    // version 2 as a 16-bit word, low byte first.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 6),
              (std::vector<std::uint8_t>{0xDE, 0xAD, 0xBE, 0xEF, 0x02, 0x00}));
    EXPECT_EQ(bytes, SetupFileBytes(c)) << "mode " << c.controlMode;
    // Nothing but the file is left in the folder.
    EXPECT_EQ(scratch_.Entries(), std::vector<std::string>{"skyrig.cfg"});
  }
}

TEST_F(SetupTest, ALoadedFileGivesItsChoicesWithoutTheCalibrateBit) {
  for (const SetupChoices& c : SomeChoices()) {
    // Back to the defaults, so that the choices can only come from the file and the calibrate bit
    // is set before the load that must clear it.
    setupConfig = DefaultSetup();
    WriteBytes(SetupFileBytes(c));
    EXPECT_EQ(SetupFileValid(), 1);
    LoadSetup();
    EXPECT_EQ(ControlMode(), c.controlMode);
    EXPECT_EQ(SoundChoice(), c.soundChoice);
    EXPECT_EQ(JoystickOptions(), c.joystickOptions) << "no 80h after a load";
    for (int n = 0; n < kChannels; ++n) {
      EXPECT_EQ(setupConfig.ChannelFunction[n], c.channelFunction[static_cast<std::size_t>(n)]);
      EXPECT_EQ(setupConfig.ChannelReversed[n], c.channelReversed[static_cast<std::size_t>(n)]);
    }
  }
}

TEST_F(SetupTest, TwoSelectedControlModesGiveBothBits) {
  WriteBytes(SetupFileBytes({.controlMode = support::kMouseMode | support::kRadioMode}));
  LoadSetup();
  // 0x04 for the mouse plus 0x08 for the radio: loading does not reduce the modes to one.
  EXPECT_EQ(ControlMode(), 0x0C);
  EXPECT_EQ(GroupSum(setupConfig.MainTable, kGroupSound), 0x10);
  EXPECT_EQ(GroupSum(setupConfig.MainTable, kGroupCommands), 0);
}

TEST_F(SetupTest, AnInvalidFileIsIgnoredAndLeftAsItWas) {
  std::vector<std::uint8_t> version1 = SetupFileBytes({.controlMode = support::kMouseMode});
  // Byte 4 is the low byte of the version word, so 2 becomes 1 while the rest stays valid.
  version1[4] = 1;
  std::vector<std::uint8_t> badMagic = SetupFileBytes({.controlMode = support::kMouseMode});
  badMagic[3] = 0xEE;
  std::vector<std::uint8_t> random(84);
  unsigned seed = 12345;
  // A generator with a fixed seed gives the same bytes in each run; the unsigned arithmetic wraps
  // by definition.
  for (auto& b : random) b = static_cast<std::uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    bool present;
  };
  const Case cases[] = {
      {"missing", {}, false},
      {"empty", {}, true},
      {"version 1", version1, true},
      {"wrong magic", badMagic, true},
      {"random bytes", random, true},
      {"only the magic", {0xDE, 0xAD, 0xBE, 0xEF}, true},
      {"magic and half a version", {0xDE, 0xAD, 0xBE, 0xEF, 0x02}, true},
  };
  for (const Case& c : cases) {
    // Clears away the previous case's file; removing one that does not exist is no error.
    std::filesystem::remove(kSetupFileName);
    if (c.present) WriteBytes(c.bytes);
    setupConfig = DefaultSetup();
    EXPECT_EQ(SetupFileValid(), 0) << c.what;
    LoadSetup();
    EXPECT_EQ(ControlMode(), 0x01) << c.what;
    // The calibrate bit is the telling check: a load that had accepted the file would have cleared
    // it.
    EXPECT_EQ(JoystickOptions(), 0x80) << c.what;
    if (c.present) {
      EXPECT_EQ(FileBytes(), c.bytes) << c.what;
    }
  }
}

TEST_F(SetupTest, AShortFileIsReadAsFarAsItGoes) {
  // Up to and with the state of "Mouse + Keyboard" (offset 12), and half of
  // the next word.
  std::vector<std::uint8_t> bytes = SetupFileBytes({.controlMode = support::kMouseMode});
  // Bytes 0 to 14 remain: the mouse's word at 12 and 13 is whole, the word after it has only its
  // first byte.
  bytes.resize(15);
  WriteBytes(bytes);
  // These values differ from both the defaults and the full file, so a field that was read can be
  // told from one left alone: keyboard goes to 0, radio and channel 1 keep theirs.
  setupConfig.MainTable[1].State = 1;
  setupConfig.MainTable[4].State = 1;
  setupConfig.ChannelFunction[0] = 5;
  EXPECT_EQ(SetupFileValid(), 1);
  LoadSetup();
  EXPECT_EQ(ControlMode(), 0x04 | 0x08) << "keyboard read as off, mouse on, radio as it was";
  EXPECT_EQ(setupConfig.ChannelFunction[0], 5);
  // Even a short file counts as loaded, so the calibrate bit goes.
  EXPECT_EQ(JoystickOptions(), 0);
}

TEST_F(SetupTest, AChannelFunctionOutsideTheTableIsNone) {
  // 9 and -1 lie just outside the range and 32767 and -32768 are the ends of a 16-bit word; all
  // four become 8, while a stored 8 stays.
  SetupChoices c{.channelFunction = {0, 9, -1, 3, 32767, -32768, 8, 7}};
  WriteBytes(SetupFileBytes(c));
  LoadSetup();
  const std::int16_t expect[kChannels] = {0, 8, 8, 3, 8, 8, 8, 7};
  for (int n = 0; n < kChannels; ++n) EXPECT_EQ(setupConfig.ChannelFunction[n], expect[n]) << "channel " << n + 1;
}

TEST_F(SetupTest, TheFileIsFoundWhateverTheCaseOfItsNameAndKeepsItsName) {
  WriteBytes(SetupFileBytes({.controlMode = support::kRadioMode}), "SKYRIG.CFG");
  EXPECT_EQ(SetupFileValid(), 1);
  LoadSetup();
  EXPECT_EQ(ControlMode(), 0x08);
  // Swaps radio for mouse, so the file checked below must have been rewritten.
  setupConfig.MainTable[4].State = 0;
  setupConfig.MainTable[3].State = 1;
  ASSERT_EQ(SaveSetup(), 1);
  // A single entry in the old spelling means the save replaced the file it found instead of adding
  // a lower-case one beside it.
  EXPECT_EQ(scratch_.Entries(), std::vector<std::string>{"SKYRIG.CFG"});
  EXPECT_EQ(FileBytes("SKYRIG.CFG"), SetupFileBytes({.controlMode = support::kMouseMode}));
}

TEST_F(SetupTest, ASaveThatCannotReplaceTheFileSaysSoAndLeavesNoTemporary) {
  // skyrig.cfg is a folder: nothing can be renamed onto it.
  std::filesystem::create_directory(kSetupFileName);
  // With something in it, the folder cannot be removed as an empty one to make room for the file.
  std::ofstream(std::string(kSetupFileName) + "/keep") << "x";
  EXPECT_EQ(SaveSetup(), 0);
  EXPECT_EQ(scratch_.Entries(), std::vector<std::string>{"skyrig.cfg"});
  EXPECT_EQ(SetupFileValid(), 0);
}

// In a child: files may grow to 40 bytes only, so the save's writing fails
// halfway, as on a full disk.
void SaveWithFilesLimitedTo40Bytes() {
  // The limit holds for the whole process, which is why this runs in a child; 40 bytes is less
  // than the 84 a save needs.
  support::LimitFileSize(40);
  setupConfig.MainTable[1].State = 0;
  setupConfig.MainTable[3].State = 1;
  // Exit code 0 means that SaveSetup reported the failure by returning 0; _Exit ends the child
  // without running the test program's cleanup.
  std::_Exit(SaveSetup() == 0 ? 0 : 1);
}

TEST_F(SetupTest, ASaveThatFailsHalfwayLeavesTheGoodFileWhole) {
  const std::vector<std::uint8_t> good = SetupFileBytes({.controlMode = support::kRadioMode});
  WriteBytes(good);
  EXPECT_EXIT(SaveWithFilesLimitedTo40Bytes(), ::testing::ExitedWithCode(0), "");
  // The child tried to save mouse mode, so radio mode still in the file shows that none of its
  // bytes got there.
  EXPECT_EQ(FileBytes(), good);
  EXPECT_EQ(scratch_.Entries(), std::vector<std::string>{"skyrig.cfg"});
}

}  // namespace
