// Writes what a soak run of the simulator needs into the current folder:
//
//   soak_script MODE SECONDS SEED [SOUND]
//
// skyrig.cfg for control mode MODE (keyboard, joystick, mouse or radio)
// and the sound choice SOUND (fm unless told; none or speaker),
// joycal.cfg for the joystick, and soak.txt: an input script of SECONDS
// virtual seconds of random but valid input for that mode (the flight keys:
// throttle, stick, rudder, centring, levelling, instructor mode, restarts,
// the stick display, zoom and eye height; the joystick's axes and its first
// button, the mouse, the transmitter's pulses, now and then stopped), ended
// by Esc.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "support/SetupFixture.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: soak_script keyboard|joystick|mouse|radio SECONDS SEED [fm|none|speaker]\n");
  return 2;
}

// A calibration that reads the virtual game port's range: 148 bytes, the
// loop counts of its sticks' ends and centre, a dead zone of 5, a span of 50.
bool WriteCalibration() {
  std::vector<std::uint8_t> b;
  auto word = [&b](int v) {
    b.push_back(static_cast<std::uint8_t>(v & 0xFF));
    b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
  };
  const int tables[6][2] = {{0, 20}, {0, 1000}, {0, 500}, {0, 500}, {5, 5}, {50, 50}};
  for (const auto& t : tables)
    for (int i = 0; i < 9; ++i) word(i == 0 ? t[0] : t[1]);
  for (int i = 0; i < 9; ++i) {
    const float scale = 490.0f / 50.0f;
    std::uint32_t bits;
    static_assert(sizeof bits == sizeof scale);
    __builtin_memcpy(&bits, &scale, sizeof bits);
    word(static_cast<int>(bits & 0xFFFF));
    word(static_cast<int>(bits >> 16));
  }
  word(0);
  word(15);
  std::ofstream out("joycal.cfg", std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  return static_cast<bool>(out.flush());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) return Usage();
  const std::string mode = argv[1];
  const long seconds = std::strtol(argv[2], nullptr, 10);
  const unsigned seed = static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10));
  if (seconds < 2) return Usage();

  support::SetupChoices choices;
  const std::string sound = argc == 5 ? argv[4] : "fm";
  if (sound == "fm")
    choices.soundChoice = support::kSoundFmChoice;
  else if (sound == "none")
    choices.soundChoice = support::kSoundNoneChoice;
  else if (sound == "speaker")
    choices.soundChoice = support::kSoundSpeakerChoice;
  else
    return Usage();
  if (mode == "keyboard") {
    choices.controlMode = support::kKeyboardOnly;
  } else if (mode == "joystick") {
    choices.controlMode = support::kJoystickMode;
    choices.joystickOptions = 1 | 2 | 4;
    if (!WriteCalibration()) return 1;
  } else if (mode == "mouse") {
    choices.controlMode = support::kMouseMode;
  } else if (mode == "radio") {
    choices.controlMode = support::kRadioMode;
  } else {
    return Usage();
  }
  if (!support::WriteSetupFile(".", choices)) return 1;

  // The flight keys; Esc only at the end.
  static const char* const kKeys[] = {"F1", "F2", "F3", "F4",  "d",    "e",   "Up", "Down", "Left", "Right", ",",
                                      ".",  "x",  "z",  "End", "PgDn", "KP5", "a",  "s",    "i",    "h",     "-",
                                      "+",  "Y",  "y",  "Up",  "Down", "F4",  "F3", "Left", "Right"};
  std::mt19937 random(seed);
  auto uniform = [&random](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  std::ofstream out("soak.txt", std::ios::trunc);
  out << "# soak: " << mode << ", " << seconds << " s, seed " << seed << "\n";
  const long endMs = seconds * 1000;
  for (long at = 300; at < endMs - 200; at += uniform(40, 700)) {
    out << "at " << at << " ";
    const int pick = uniform(0, 9);
    if (pick < 5 || mode == "keyboard") {
      // Restarts are rarer than the other keys: a flight needs time to fly.
      const char* key = kKeys[uniform(0, int(sizeof kKeys / sizeof *kKeys) - 1)];
      if (std::string(key) == "i" && uniform(0, 3) != 0) key = "F4";
      out << "key " << key << "\n";
    } else if (mode == "joystick") {
      if (pick == 9 && uniform(0, 5) == 0)
        out << "button 0 " << (uniform(0, 1) ? "down" : "up") << "\n";
      else
        out << "joystick " << uniform(0, 3) << " " << uniform(-100, 100) / 100.0 << "\n";
    } else if (mode == "mouse") {
      out << "mouse " << uniform(-60, 60) << " " << uniform(-60, 60) << "\n";
    } else {
      if (pick == 9 && uniform(0, 10) == 0) {
        out << "ppm\n";  // the transmitter switched off for a moment
      } else {
        out << "ppm";
        for (int c = 0; c < 8; ++c) out << " " << uniform(1000, 2000);
        out << "\n";
      }
    }
  }
  out << "at " << endMs << " key Esc\n";
  return out.flush() ? 0 : 1;
}
