// Runs the real simulator headless in a flying field of the tests' own,
// from a script, and reads back what it left: standard output, the exit
// status, screenshots.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/host/capture/Png.h"
#include "support/CommandRun.h"
#include "support/FlyingField.h"

namespace e2e {

using Run = support::CommandRun;

// The lines of a script in time order (a stable sort on the "at" time), so
// that tests can put parts of scripts together.
inline std::string InTimeOrder(const std::string& script) {
  std::vector<std::pair<long, std::string>> lines;
  std::size_t at = 0;
  while (at < script.size()) {
    std::size_t end = script.find('\n', at);
    if (end == std::string::npos) end = script.size();
    const std::string line = script.substr(at, end - at);
    if (!line.empty()) lines.emplace_back(std::strtol(line.c_str() + 3, nullptr, 10), line);
    at = end + 1;
  }
  std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string out;
  for (const auto& l : lines) out += l.second + "\n";
  return out;
}

// With -s: down to "Joystick + Keyboard", Enter; in its options Enter
// switches on "Stick 1 - Pitch & Roll", Esc goes back; Esc leaves the
// setup. Then the calibration: both sticks round their corners and to the
// middle, button 1, and Esc ends the flight.
inline constexpr const char* kChooseStick1AndCalibrate =
    "at 200 key Down\nat 300 key Enter\nat 400 key Enter\nat 500 key Esc\n"
    "at 600 key Esc\n"
    "at 600 joystick 0 0\nat 600 joystick 1 0\n"
    "at 1000 joystick 0 -1\nat 1000 joystick 1 -1\n"
    "at 1200 joystick 0 1\nat 1200 joystick 1 1\n"
    "at 1400 joystick 0 0\nat 1400 joystick 1 0\n"
    "at 1800 button 0 down\nat 1900 button 0 up\nat 2500 key Esc\n";

// Runs skyrig with args in the field's folder; script, when given, becomes
// the --input file.
inline Run RunSkyrig(const support::FlyingField& field, const std::string& args, const std::string& script = "",
                     const std::string& extra = "") {
  std::string options = "--headless";
  if (!script.empty()) {
    std::ofstream(field.path("flight.txt")) << InTimeOrder(script);
    options += " --input=flight.txt";
  }
  const std::string command =
      "cd '" + field.dir() + "' && '" SKYRIG_FLY_DIR "/skyrig' " + options + " " + extra + " " + args + " 2>stderr.txt";
  return support::RunCommand(command);
}

// Runs skyrig -q with SKYRIG_WIND set to `wind` (unset when null), and
// leaves it unset.
inline Run RunSkyrigInWind(const support::FlyingField& field, const char* wind, const std::string& script) {
  if (wind)
    setenv("SKYRIG_WIND", wind, 1);
  else
    unsetenv("SKYRIG_WIND");
  Run run = RunSkyrig(field, "-q", script);
  unsetenv("SKYRIG_WIND");
  return run;
}

// An 8-bit RGB picture read from a PNG file; empty when it cannot be read.
struct Rgb {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> px;
  bool empty() const { return px.empty(); }
  const std::uint8_t* at(int x, int y) const { return &px[3 * (static_cast<std::size_t>(y) * width + x)]; }
  bool is(int x, int y, const std::uint8_t* rgb) const {
    const std::uint8_t* p = at(x, y);
    return p[0] == rgb[0] && p[1] == rgb[1] && p[2] == rgb[2];
  }
};

inline Rgb ReadPng(const std::string& path) {
  pc::Picture picture;
  if (!pc::ReadPng(path, picture, nullptr)) return {};
  return {picture.width, picture.height, std::move(picture.rgb)};
}

// The screen colour of a palette index of the test art (6-bit to 8-bit as
// the screenshots convert it).
inline std::vector<std::uint8_t> ColourOf(int index) {
  const std::vector<std::uint8_t> pal = support::PaletteBytes();
  std::vector<std::uint8_t> rgb(3);
  for (int k = 0; k < 3; ++k) rgb[k] = static_cast<std::uint8_t>(pal[3 * index + k] * 255 / 63);
  return rgb;
}

}  // namespace e2e
