// The airplane stays in the picture: flights flown from scripts, with a
// screenshot every second, each of which must show the trainer's colours
// inside the window, with the automatic zoom and without it; with it, the
// trainer stays big enough to see its attitude.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "SkyrigRun.h"
#include "support/FlightScript.h"

namespace {

using e2e::ReadPng;

// The shipped trainer's face colours, as a screenshot shows them: the
// palette's 8-bit entries through the DAC's 6 bits.
std::vector<std::array<std::uint8_t, 3>> TrainerColours() {
  std::vector<std::array<std::uint8_t, 3>> palette;
  std::ifstream in(SKYRIG_ASSETS "/pictures/palette.gpl");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    int r = 0, g = 0, b = 0;
    if (!(fields >> r >> g >> b)) continue;
    auto dac = [](int v) { return static_cast<std::uint8_t>((v >> 2) * 255 / 63); };
    palette.push_back({dac(r), dac(g), dac(b)});
  }
  std::vector<std::array<std::uint8_t, 3>> colours;
  for (int i : {1, 2, 3, 4, 5, 7, 9, 10, 11, 14, 17, 18, 19, 32, 33, 34})
    if (i < static_cast<int>(palette.size())) colours.push_back(palette[i]);
  return colours;
}

// Pixels of the trainer's colours inside the window.
int AirplanePixels(const e2e::Rgb& pic) {
  static const auto colours = TrainerColours();
  int n = 0;
  for (int y = 8; y < pic.height; ++y)
    for (int x = 8; x < 312; ++x)
      for (const auto& c : colours) n += pic.is(x, y, c.data());
  return n;
}

// The README's first flight without its screenshots and without its first
// Esc (it leaves the setup screens, which the tests' field does not open).
std::string FirstFlight() {
  std::ifstream in(SKYRIG_DOCS "/first-flight.txt");
  std::string line, script;
  while (std::getline(in, line))
    if (line.rfind("at ", 0) == 0 && line.find("screenshot") == std::string::npos && line != "at 100 key Esc")
      script += line + "\n";
  return script;
}

// The first flight with instructor mode from 6.4 s: level at some 12 m.
std::string LowCircuit() {
  std::string s = FirstFlight();
  const std::string from = "at 8000 key s\n";
  s.replace(s.find(from), from.size(), "at 6400 key s\n");
  return s;
}

// A steep climb that turns back over the pilot's head and on, away behind
// the pilot, and a landing that ends a few metres from the pilot.
const std::string kClimbOverhead = support::TakeOff(500) +
                                   "at 3500 key .\nat 3600 key .\nat 3700 key .\nat 9000 key KP5\nat 9100 key s\n"
                                   "at 16000 key F1\nat 40000 key Esc\n";

// At the narrowest zoom from the start ("+" eight times): the aim looks
// past the airplane so that, seen from the eye, it would lie below the
// picture at the start and after the landing.
std::string NarrowestZoom() { return "at 200 text ++++++++\n" + FirstFlight(); }

struct Flight {
  const char* name;
  std::string script;
  const char* wind;  // SKYRIG_WIND, or none
  int seconds;       // screenshots from 1 s to this
  // It flies out where the trainer, low over the ground or drifting in the
  // wind, is less than a pixel at the fixed zooms: there only the automatic
  // zoom shows it.
  bool farOut;
};

std::string Name(const Flight& f, bool autoZoom) { return std::string(f.name) + (autoZoom ? " auto zoom" : ""); }

class AirplaneInView : public testing::TestWithParam<int> {
 public:
  static const Flight& FlightOf(int param) {
    static const Flight flights[] = {
        {"first flight", FirstFlight(), nullptr, 75, false},
        {"low circuit", LowCircuit(), nullptr, 75, true},
        {"first flight in wind", FirstFlight(), "6,0,3", 75, true},
        {"climb overhead and landing close by", kClimbOverhead, nullptr, 39, false},
        {"first flight at the narrowest zoom", NarrowestZoom(), nullptr, 75, false},
    };
    return flights[param / 2];
  }
};

TEST_P(AirplaneInView, EverySecondsScreenshotShowsIt) {
  const Flight& flight = FlightOf(GetParam());
  const bool autoZoom = GetParam() % 2 != 0;
  SCOPED_TRACE(Name(flight, autoZoom));
  ASSERT_FALSE(flight.script.empty());
  std::string script = flight.script;
  if (autoZoom) script += "at 200 key v\n";
  for (int t = 1; t <= flight.seconds; ++t)
    script += "at " + std::to_string(t * 1000) + " screenshot v" + std::to_string(t) + ".png\n";

  // The shipped art and trainer: the README's flight is flown with them.
  support::FlyingField field;
  for (const char* file : {"skyrig.res", "TRAINER.POL", "TRAINER.FM"})
    std::filesystem::copy_file(std::string(SKYRIG_FLY_DIR "/") + file, field.path(file),
                               std::filesystem::copy_options::overwrite_existing);
  if (flight.wind) setenv("SKYRIG_WIND", flight.wind, 1);
  const e2e::Run run = e2e::RunSkyrig(field, "-q", script);
  unsetenv("SKYRIG_WIND");
  ASSERT_EQ(run.status, 0) << run.out;

  std::ostringstream seen;
  int fewest = 1 << 30;
  bool allSeen = true;
  for (int t = 1; t <= flight.seconds; ++t) {
    const e2e::Rgb pic = ReadPng(field.path("v" + std::to_string(t) + ".png"));
    ASSERT_FALSE(pic.empty()) << t;
    const int n = AirplanePixels(pic);
    seen << " " << t << "s:" << n;
    fewest = std::min(fewest, n);
    allSeen = allSeen && n > 0;
  }
  if (autoZoom || !flight.farOut) {
    EXPECT_TRUE(allSeen) << "the airplane is missing from a picture;" << seen.str();
  }
  // Big enough to see its attitude: some 60 pixels of the picture at least.
  if (autoZoom) {
    EXPECT_GE(fewest, 60) << seen.str();
  }
}

INSTANTIATE_TEST_SUITE_P(Flights, AirplaneInView, testing::Range(0, 10), [](const auto& info) {
  std::string name = Name(AirplaneInView::FlightOf(info.param), info.param % 2 != 0);
  for (char& c : name)
    if (c == ' ') c = '_';
  return name;
});

}  // namespace
