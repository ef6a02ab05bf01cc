// The user's choices: the flight-control mode, the sound, the joystick
// options, the RC channel assignment and reversal, and whether the joystick
// has to be calibrated. They are held as the setup screens show them: two
// tables of menu items, each with a state word, plus the channel tables.
// skyrig.cfg in the current folder stores the state words and the channel
// tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// One line of a menu.
struct MenuItem {
  const char* Text;
  // A bit of the item's group mask, or a command code; -1 ends a table.
  std::int16_t Value;
  std::int16_t Selectable;  // 1 when the cursor can reach it
  std::int16_t State;       // 1 when selected or switched on
  std::int16_t Group;       // 1 controls, 2 sound, 3 joystick options, 99 commands
  std::int16_t Kind;        // 1 one of its group, 2 on/off, 0 command or heading
};

// Groups, kinds and command codes of the menu items.
inline constexpr std::int16_t kGroupControls = 1;
inline constexpr std::int16_t kGroupSound = 2;
inline constexpr std::int16_t kGroupJoystick = 3;
inline constexpr std::int16_t kGroupCommands = 99;
inline constexpr std::int16_t kKindOneOfGroup = 1;
inline constexpr std::int16_t kKindToggle = 2;
inline constexpr std::int16_t kCommandSave = 90;
inline constexpr std::int16_t kCommandLeave = 91;
inline constexpr std::int16_t kEndOfTable = -1;

// Values of the control-mode, sound and joystick-option items.
inline constexpr std::int16_t kModeKeyboard = 0x01;
inline constexpr std::int16_t kModeJoystick = 0x02;
inline constexpr std::int16_t kModeMouse = 0x04;
inline constexpr std::int16_t kModeRadio = 0x08;
inline constexpr std::int16_t kChoiceSoundNone = 0x10;
inline constexpr std::int16_t kChoiceSoundFm = 0x20;
inline constexpr std::int16_t kChoiceSoundSpeaker = 0x40;
inline constexpr std::int16_t kOptionPitchRoll = 0x01;
inline constexpr std::int16_t kOptionThrottle = 0x02;
inline constexpr std::int16_t kOptionRudder = 0x04;
inline constexpr std::int16_t kJoystickCalibrate = 0x80;

inline constexpr int kMainItems = 16;     // without the end record
inline constexpr int kJoystickItems = 7;  // without the end record
inline constexpr int kChannels = 8;
// Control functions 0 "Aileron" .. 7 "Aux 2"; 8 "None".
inline constexpr std::int16_t kFunctionNone = 8;
inline constexpr int kFunctionCount = 9;

struct SetupConfig {
  MenuItem MainTable[kMainItems + 1];
  MenuItem JoystickTable[kJoystickItems + 1];
  // Control function carried by RC channels 1-8 and their reversal, stored
  // side by side as one block of 32 bytes.
  std::int16_t ChannelFunction[kChannels];
  std::int16_t ChannelReversed[kChannels];
  // Joystick calibration is required: cleared by a successful LoadSetup,
  // set by the setup screens.
  std::int16_t CalibrateJoystick;
  // The last save asked for in this run failed (the run then ends with
  // status 1); not part of the file.
  std::int16_t SaveFailed;
};

// The defaults: keyboard only, no sound, no joystick options, channels 1-8
// carrying functions 0-7 unreversed, calibration required.
SetupConfig DefaultSetup();

// The setup of this run, the defaults until LoadSetup or the setup screens
// change it.
extern SetupConfig setupConfig;

// setupConfig back to the defaults, as at program start.
void ResetSetup();

inline constexpr const char* kSetupFileName = "skyrig.cfg";
inline constexpr int kSetupFileSize = 84;

// skyrig.cfg is found whatever the case of its name (SKYRIG.CFG from a DOS
// disk), and a save replaces it under the name it has.
// The largest skyrig.cfg read; the real one is kSetupFileSize bytes.
inline constexpr std::size_t kMaxSetupFileBytes = 4096;

// Reads skyrig.cfg into setupConfig when it is there with the right magic
// and version; a short file is read as far as it goes. A channel function
// outside 0 to 8 is taken as "None". A file that is there but is not a
// regular file (a pipe, a device, a folder) or is larger than
// kMaxSetupFileBytes is not read (nor waited on): the setup stays as it was
// and the problem comes back, "skyrig.cfg: is not a regular file"; empty
// otherwise.
std::string LoadSetup();
// Writes setupConfig to skyrig.cfg. The new file is written beside the old
// one and renamed into place, so a failed save leaves the file as it was.
// 1 when saved, 0 when not; SaveFailed says the same the other way round.
int SaveSetup();
// 1 if skyrig.cfg is a regular file within its limit and has the right
// magic and version.
int SetupFileValid();

// Sum of Value over the items of table in group whose State is nonzero.
std::uint16_t GroupSum(const MenuItem* table, int group);
// 1 keyboard only, 2 joystick, 4 mouse, 8 RC radio.
std::uint16_t ControlMode();
// 10h none, 40h PC speaker, 20h AdLib/Sound Blaster.
std::uint16_t SoundChoice();
// 1 stick 1 for pitch and roll, 2 stick 2 for throttle, 4 stick 2 for
// rudder, 80h calibrate.
std::uint16_t JoystickOptions();
