#include "setup/SetupConfig.h"

#include <cstdio>
#include <string>

#include "platform/dos/Files.h"
#include "platform/dos/Truncate.h"

namespace {

constexpr std::uint8_t kMagic[4] = {0xDE, 0xAD, 0xBE, 0xEF};
constexpr std::uint16_t kVersion = 2;

constexpr MenuItem kMainDefaults[kMainItems + 1] = {
    {"Main Flight Controls", 0, 0, 0, 0, 0},
    {"Keyboard Only", kModeKeyboard, 1, 1, kGroupControls, kKindOneOfGroup},
    {"Joystick + Keyboard", kModeJoystick, 1, 0, kGroupControls, kKindOneOfGroup},
    {"Mouse + Keyboard", kModeMouse, 1, 0, kGroupControls, kKindOneOfGroup},
    {"RC-Radio + Keyboard", kModeRadio, 1, 0, kGroupControls, kKindOneOfGroup},
    {" ", 0, 0, 0, 0, 0},
    {" ", 0, 0, 0, 0, 0},
    {" ", 0, 0, 0, 0, 0},
    {"Sound Options", 0, 0, 0, 0, 0},
    {"None", kChoiceSoundNone, 1, 1, kGroupSound, kKindOneOfGroup},
    {"PC Speaker", kChoiceSoundSpeaker, 1, 0, kGroupSound, kKindOneOfGroup},
    {"Adlib/Sound Blaster", kChoiceSoundFm, 1, 0, kGroupSound, kKindOneOfGroup},
    {" ", 0, 0, 0, 0, 0},
    {" ", 0, 0, 0, 0, 0},
    {"Save Setup", kCommandSave, 1, 0, kGroupCommands, 0},
    {"Exit", kCommandLeave, 1, 0, kGroupCommands, 0},
    {"", kEndOfTable, 0, -1, -1, -1},
};

constexpr MenuItem kJoystickDefaults[kJoystickItems + 1] = {
    {"Joystick Options", 0, 0, 0, 0, 0},
    {"Stick 1 - Pitch & Roll", kOptionPitchRoll, 1, 0, kGroupJoystick, kKindToggle},
    {"Stick 2 - Throttle", kOptionThrottle, 1, 0, kGroupJoystick, kKindToggle},
    {"Stick 2 - Rudder", kOptionRudder, 1, 0, kGroupJoystick, kKindToggle},
    {" ", 0, 0, 0, 0, 0},
    {" ", 0, 0, 0, 0, 0},
    {"Back", kCommandLeave, 1, 0, 0, 0},
    {"", kEndOfTable, 0, -1, -1, -1},
};

// The bytes of skyrig.cfg, read one little-endian 16-bit word at a time.
struct SetupBytes {
  std::string bytes;
  std::size_t at = 0;

  // False at the end of the file.
  bool ReadWord(std::int16_t& word) {
    if (bytes.size() - at < 2) return false;
    const auto b0 = static_cast<std::uint8_t>(bytes[at]);
    const auto b1 = static_cast<std::uint8_t>(bytes[at + 1]);
    at += 2;
    word = pc::WrapToInt16(b0 | (b1 << 8));
    return true;
  }
};

void PutWord(std::string& out, std::int16_t word) {
  const auto w = static_cast<std::uint16_t>(word);
  out.push_back(static_cast<char>(w & 0xFF));
  out.push_back(static_cast<char>(w >> 8));
}

// Magic and version at the start of the file; the words after them follow.
bool HasMagicAndVersion(SetupBytes& file) {
  if (file.bytes.size() < 4) return false;
  for (int i = 0; i < 4; ++i)
    if (static_cast<std::uint8_t>(file.bytes[static_cast<std::size_t>(i)]) != kMagic[i]) return false;
  file.at = 4;
  std::int16_t version = 0;
  return file.ReadWord(version) && version == kVersion;
}

// The setup file's name as the folder has it (file names are matched
// without regard to case); "skyrig.cfg" when there is none yet.
std::string SetupFilePath() { return pc::HostPath(kSetupFileName); }

// Reads skyrig.cfg whole, as every file from outside is read: never waiting
// on a pipe or a device in its place. The status says why there are no bytes.
pc::FileReadStatus ReadSetupFile(SetupBytes& file) {
  return pc::ReadWholeFile(SetupFilePath(), kMaxSetupFileBytes, file.bytes);
}

}  // namespace

SetupConfig DefaultSetup() {
  SetupConfig s{};
  for (int i = 0; i <= kMainItems; ++i) s.MainTable[i] = kMainDefaults[i];
  for (int i = 0; i <= kJoystickItems; ++i) s.JoystickTable[i] = kJoystickDefaults[i];
  for (int n = 0; n < kChannels; ++n) {
    s.ChannelFunction[n] = static_cast<std::int16_t>(n);
    s.ChannelReversed[n] = 0;
  }
  s.CalibrateJoystick = 1;
  return s;
}

SetupConfig setupConfig = DefaultSetup();

void ResetSetup() { setupConfig = DefaultSetup(); }

std::string LoadSetup() {
  SetupBytes f;
  const pc::FileReadStatus status = ReadSetupFile(f);
  if (status == pc::FileReadStatus::CannotOpen) return {};
  if (status != pc::FileReadStatus::Ok)
    return std::string(kSetupFileName) + ": " + pc::FileReadProblem(status, kMaxSetupFileBytes, "a setup file");
  if (!HasMagicAndVersion(f)) return {};
  // Word by word, as far as the file goes.
  bool more = true;
  for (MenuItem* table : {setupConfig.MainTable, setupConfig.JoystickTable})
    for (MenuItem* item = table; more && item->Value != kEndOfTable; ++item) more = f.ReadWord(item->State);
  for (std::int16_t& word : setupConfig.ChannelFunction)
    if (more) more = f.ReadWord(word);
  for (std::int16_t& word : setupConfig.ChannelReversed)
    if (more) more = f.ReadWord(word);
  // A function the tables do not know is carried by no control.
  for (std::int16_t& function : setupConfig.ChannelFunction)
    if (function < 0 || function >= kFunctionCount) function = kFunctionNone;
  setupConfig.CalibrateJoystick = 0;
  return {};
}

namespace {

int WriteSetupFile() {
  std::string bytes(reinterpret_cast<const char*>(kMagic), 4);
  PutWord(bytes, kVersion);
  for (const MenuItem* table : {setupConfig.MainTable, setupConfig.JoystickTable})
    for (const MenuItem* item = table; item->Value != kEndOfTable; ++item) PutWord(bytes, item->State);
  for (std::int16_t word : setupConfig.ChannelFunction) PutWord(bytes, word);
  for (std::int16_t word : setupConfig.ChannelReversed) PutWord(bytes, word);

  // The new file beside the old one; only a complete one replaces it.
  pc::OutputFile out;
  if (!out.open(pc::HostPath(kSetupFileName, pc::FileUse::Replace), pc::OutputFile::Mode::Replace, nullptr)) return 0;
  std::fwrite(bytes.data(), 1, bytes.size(), out.stream());
  return out.commit(nullptr) ? 1 : 0;
}

}  // namespace

int SaveSetup() {
  const int saved = WriteSetupFile();
  setupConfig.SaveFailed = saved ? 0 : 1;
  return saved;
}

int SetupFileValid() {
  SetupBytes f;
  return ReadSetupFile(f) == pc::FileReadStatus::Ok && HasMagicAndVersion(f) ? 1 : 0;
}

std::uint16_t GroupSum(const MenuItem* table, int group) {
  std::uint16_t sum = 0;
  for (const MenuItem* item = table; item->Value != kEndOfTable; ++item)
    if (item->Group == group && item->State != 0) sum = static_cast<std::uint16_t>(sum + item->Value);
  return sum;
}

std::uint16_t ControlMode() { return GroupSum(setupConfig.MainTable, kGroupControls); }

std::uint16_t SoundChoice() { return GroupSum(setupConfig.MainTable, kGroupSound); }

std::uint16_t JoystickOptions() {
  std::uint16_t options = GroupSum(setupConfig.JoystickTable, kGroupJoystick);
  if (setupConfig.CalibrateJoystick) options = static_cast<std::uint16_t>(options | kJoystickCalibrate);
  return options;
}
