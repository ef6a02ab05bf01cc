// A setup file for tests that start the simulator: skyrig.cfg written into a
// folder with a given control mode and sound choice, byte by byte as the
// file lays them out, so that a start-up finds a valid setup and goes
// straight on without the setup screens.
#pragma once

#include <array>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace support {

// Control modes (one or more bits) and sound choices as the setup holds them.
inline constexpr std::uint16_t kKeyboardOnly = 0x01;
inline constexpr std::uint16_t kJoystickMode = 0x02;
inline constexpr std::uint16_t kMouseMode = 0x04;
inline constexpr std::uint16_t kRadioMode = 0x08;
inline constexpr std::uint16_t kSoundNoneChoice = 0x10;
inline constexpr std::uint16_t kSoundFmChoice = 0x20;
inline constexpr std::uint16_t kSoundSpeakerChoice = 0x40;

struct SetupChoices {
  std::uint16_t controlMode = kKeyboardOnly;
  std::uint16_t soundChoice = kSoundNoneChoice;
  // Bits 1 stick 1 for pitch and roll, 2 stick 2 for throttle, 4 stick 2
  // for rudder.
  std::uint16_t joystickOptions = 0;
  std::array<std::int16_t, 8> channelFunction{0, 1, 2, 3, 4, 5, 6, 7};
  std::array<std::int16_t, 8> channelReversed{};
  std::uint16_t version = 2;
};

// The 84 bytes of skyrig.cfg for these choices.
inline std::vector<std::uint8_t> SetupFileBytes(const SetupChoices& c) {
  std::vector<std::uint8_t> b;
  auto word = [&b](unsigned v) {
    b.push_back(static_cast<std::uint8_t>(v & 0xFF));
    b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
  };
  for (unsigned v : {0xDEu, 0xADu, 0xBEu, 0xEFu}) b.push_back(static_cast<std::uint8_t>(v));
  word(c.version);
  // The main menu: heading, the four control modes, three blank lines, the
  // sound heading, "None", "PC Speaker", "Adlib/Sound Blaster", two blank
  // lines, "Save Setup", "Exit".
  word(0);
  for (unsigned bit : {0x01u, 0x02u, 0x04u, 0x08u}) word((c.controlMode & bit) ? 1 : 0);
  for (int i = 0; i < 4; ++i) word(0);
  for (unsigned choice : {0x10u, 0x40u, 0x20u}) word(c.soundChoice == choice ? 1 : 0);
  for (int i = 0; i < 4; ++i) word(0);
  // The joystick options: heading, the three options, two blank lines, "Back".
  word(0);
  for (unsigned bit : {0x01u, 0x02u, 0x04u}) word((c.joystickOptions & bit) ? 1 : 0);
  for (int i = 0; i < 3; ++i) word(0);
  for (std::int16_t f : c.channelFunction) word(static_cast<std::uint16_t>(f));
  for (std::int16_t r : c.channelReversed) word(static_cast<std::uint16_t>(r));
  return b;
}

// Writes skyrig.cfg into folder; true when all of it was written.
inline bool WriteSetupFile(const std::string& folder, const SetupChoices& choices) {
  const std::vector<std::uint8_t> bytes = SetupFileBytes(choices);
  std::ofstream out(folder + "/skyrig.cfg", std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out.flush());
}

inline bool WriteSetupFile(const std::string& folder, std::uint16_t controlMode, std::uint16_t soundChoice) {
  SetupChoices choices;
  choices.controlMode = controlMode;
  choices.soundChoice = soundChoice;
  return WriteSetupFile(folder, choices);
}

}  // namespace support
