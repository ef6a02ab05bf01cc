// The simulator flown end to end, headless, from scripts: the exit report,
// the timer options, a take-off seen in screenshots, a crash that restarts
// the flight, the start-up failures, the engine sound.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

#include "SkyrigRun.h"
#include "WavAnalysis.h"
#include "support/FlightScript.h"
#include "support/Spectrum.h"

namespace {

using e2e::CentreHz;
using e2e::ColourOf;
using e2e::ReadPng;
using e2e::ReadWav;
using e2e::RunSkyrig;

const std::string kFarewell =
    "\n\nThank you for flying with SKYRIG.\n\n"
    "We hope you enjoyed the flight and that\n"
    "you will fly with us again.\n\n";

// Full throttle at 0.5 s, three Down (elevator -30: nose up) at 1.5 s.
const std::string kTakeOff = support::TakeOff(500);

TEST(SkyrigRunTest, EscEndsWithTheFarewellAndTheTourStatistics) {
  support::FlyingField field;
  const e2e::Run run = RunSkyrig(field, "-q", "at 1000 key F3\nat 1500 text dd\nat 4000 key Esc\n");
  EXPECT_EQ(run.status, 0);
  const std::regex report(kFarewell +
                          "Tour Statistics :\n"
                          "\nAverage Frames per second : [0-9]+\\.[0-9]\n"
                          "\nFrametime \\(Calculated\\)    : [0-9]+ uS\n");
  EXPECT_TRUE(std::regex_match(run.out, report)) << run.out;
  // Paced by the retrace: about 70 frames a second, whatever the host.
  std::smatch m;
  ASSERT_TRUE(std::regex_search(run.out, m, std::regex("second : ([0-9]+)\\.")));
  // (whole seconds in the division make it read a little high)
  EXPECT_GE(std::stoi(m[1]), 60);
  EXPECT_LE(std::stoi(m[1]), 120);
  ASSERT_TRUE(std::regex_search(run.out, m, std::regex("Calculated\\)    : ([0-9]+) uS")));
  EXPECT_NEAR(std::stoi(m[1]), 14286, 1500);
}

TEST(SkyrigRunTest, AShortFlightGetsOnlyTheFarewell) {
  support::FlyingField field;
  const e2e::Run run = RunSkyrig(field, "-q", "at 300 key Esc\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, kFarewell);
}

TEST(SkyrigRunTest, TimerOptionsAddTheirLines) {
  struct Case {
    const char* args;
    std::string tail;
  };
  const Case cases[] = {
      {"-q -t", "\nFrametime \\(Timed\\)         : [0-9]+ uS\n"},
      {"-qd", "\nFrametime \\(Timed\\)         : [0-9]+ uS\n\nGraph Buffer Dumptime     : [0-9]+ uS\n"},
      {"/q/d/t", "\nFrametime \\(Timed\\)         : [0-9]+ uS\n\nGraph Buffer Dumptime     : [0-9]+ uS\n"},
  };
  for (const Case& c : cases) {
    support::FlyingField field;
    const e2e::Run run = RunSkyrig(field, c.args, "at 3000 key Esc\n");
    EXPECT_EQ(run.status, 0) << c.args;
    const std::regex report(kFarewell + "Tour Statistics :\n\nAverage Frames per second : [0-9]+\\.[0-9]\n" + c.tail);
    EXPECT_TRUE(std::regex_match(run.out, report)) << c.args << "\n" << run.out;
  }
}

// The dump time is the copy of the window alone: the wait for the retrace
// comes after the picture is complete, so it is a small part of the frame.
TEST(SkyrigRunTest, TheDumpTimeIsTheCopysAndASmallPartOfTheFrame) {
  support::FlyingField field;
  const e2e::Run run = RunSkyrig(field, "-qd", "at 3000 key Esc\n");
  ASSERT_EQ(run.status, 0);
  std::smatch m;
  ASSERT_TRUE(std::regex_search(
      run.out, m, std::regex("Frametime \\(Timed\\) +: ([0-9]+) uS\n\nGraph Buffer Dumptime +: ([0-9]+) uS")))
      << run.out;
  const long frame = std::stol(m[1]), dump = std::stol(m[2]);
  EXPECT_NEAR(frame, 14286, 100);
  EXPECT_LT(dump * 20, frame) << run.out;
}

TEST(SkyrigRunTest, StartUpFailuresEndInTextModeWithTheirMessage) {
  struct Case {
    support::FieldParts parts;
    const char* args;
    const char* message;
  };
  const Case cases[] = {
      {{.sky = false}, "-q", "Missing or corrupt resource : SKY"},
      {{.mount = false}, "-q", "Missing or corrupt resource : MOUNT"},
      {{.palette = false}, "-q", "Missing or corrupt resource : palette"},
      {{.model = false}, "-q", "Initializing model failed"},
      {{}, "-q CESSNA", "Initializing model failed"},
  };
  for (const Case& c : cases) {
    support::FlyingField field(c.parts);
    const e2e::Run run = RunSkyrig(field, c.args, "at 100 screenshot after.png\n");
    EXPECT_EQ(run.status, 1) << c.message;
    EXPECT_EQ(run.out, std::string("\n\nError : ") + c.message + "\n\n");
  }
}

// A model that is not there keeps its fatal error on standard output and
// names, on one line of standard error, the files looked for and not found
// and where.
TEST(SkyrigRunTest, AMissingModelNamesTheFilesLookedForOnStandardError) {
  support::FlyingField field;
  std::ofstream(field.path("Glider.fm")) << "Weight = 2\n";
  const std::string here = std::filesystem::canonical(field.dir()).string();
  const struct {
    const char* args;
    std::string said;
  } cases[] = {
      {"-q nosuchplane", "nosuchplane.POL and nosuchplane.FM not found in " + here + " (looked for in any case)\n"},
      {"-q GLIDER", "GLIDER.POL not found in " + here + " (looked for in any case)\n"},
  };
  for (const auto& c : cases) {
    const e2e::Run run = RunSkyrig(field, c.args, "at 100 screenshot after.png\n");
    EXPECT_EQ(run.status, 1) << c.args;
    EXPECT_EQ(run.out, "\n\nError : Initializing model failed\n\n") << c.args;
    std::ifstream err(field.path("stderr.txt"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(err), {}), c.said) << c.args;
  }
}

// Model files are found as DOS found them, whatever the case of their names.
TEST(SkyrigRunTest, ModelNamesAreMatchedWithoutRegardToCase) {
  support::FlyingField field;
  for (const char* file : {"ACRO.POL", "ACRO.FM"})
    std::filesystem::copy_file(std::string(SKYRIG_FLY_DIR "/") + file, field.path(file));
  const e2e::Run acro = RunSkyrig(field, "-q acro", "at 1500 key Esc\n");
  EXPECT_EQ(acro.status, 0) << acro.out;
  EXPECT_EQ(acro.out.rfind(kFarewell + "Tour Statistics :\n", 0), 0u) << acro.out;

  // The flight model beside Mixed.POL is MIXED.FM: its refused weight shows
  // that it was read, where a missed file would fly on the defaults.
  std::filesystem::copy_file(field.path("TRAINER.POL"), field.path("Mixed.POL"));
  std::ofstream(field.path("MIXED.FM")) << "Weight = 0\n";
  const e2e::Run mixed = RunSkyrig(field, "-q Mixed", "at 1500 key Esc\n");
  EXPECT_EQ(mixed.status, 1);
  EXPECT_EQ(mixed.out, "\n\nError : Mixed.FM: Weight = 0 would stop the flight model\n\n");
}

// What a screenshot tells about the airplane and the bars.
struct Frame {
  e2e::Rgb pic;
  explicit Frame(const std::string& path) : pic(ReadPng(path)) {}

  // Rows of a bar (column x) in the bar's colour.
  int BarRows(int x, int colour) const {
    const auto rgb = ColourOf(colour);
    int n = 0;
    for (int y = 0; y < pic.height; ++y) n += pic.is(x, y, rgb.data());
    return n;
  }
  // Lowest and highest row of the airplane's own colours; -1 without any.
  std::pair<int, int> AirplaneRows() const {
    int top = -1, bottom = -1;
    for (int colour : {80, 81, 83, 84}) {
      const auto rgb = ColourOf(colour);
      for (int y = 8; y < pic.height; ++y)
        for (int x = 8; x < 312; ++x)
          if (pic.is(x, y, rgb.data())) {
            if (top < 0 || y < top) top = y;
            bottom = std::max(bottom, y);
          }
    }
    return {top, bottom};
  }
  // The first row of the ground that reaches to the bottom, in a column at
  // the edge of the picture (the airplane is kept near the middle).
  int GroundRow() const {
    const auto g = ColourOf(support::kGround);
    int y = pic.height - 1;
    while (y > 8 && pic.is(10, y - 1, g.data())) --y;
    return pic.is(10, y, g.data()) ? y : pic.height;
  }
};

TEST(SkyrigFlightTest, FullThrottleTakesOffAndClimbs) {
  support::FlyingField field;
  const e2e::Run run = RunSkyrig(field, "-q",
                                 kTakeOff +
                                     "at 1000 screenshot roll.png\n"
                                     "at 4000 screenshot lift.png\n"
                                     "at 5000 screenshot climb.png\n"
                                     "at 5500 key Esc\n");
  ASSERT_EQ(run.status, 0) << run.out;
  const Frame roll(field.path("roll.png")), lift(field.path("lift.png")), climb(field.path("climb.png"));
  ASSERT_FALSE(roll.pic.empty());
  ASSERT_FALSE(climb.pic.empty());

  // Height bar (column 1): one unit while rolling, then ever more.
  const int h0 = roll.BarRows(1, 52), h1 = lift.BarRows(1, 52), h2 = climb.BarRows(1, 52);
  EXPECT_LE(h0, 1);
  EXPECT_GT(h1, 5);
  EXPECT_GT(h2, h1 + 10);
  // Power bar full (the rows of the window).
  EXPECT_EQ(roll.BarRows(318, 118), 191);

  // On the runway the airplane is seen below the horizon, in the air above.
  const auto [rollTop, rollBottom] = roll.AirplaneRows();
  ASSERT_GE(rollTop, 0);
  EXPECT_GT(rollBottom, roll.GroundRow());
  const auto [climbTop, climbBottom] = climb.AirplaneRows();
  ASSERT_GE(climbTop, 0);
  EXPECT_LT(climbBottom, climb.GroundRow());
}

TEST(SkyrigFlightTest, ASteepDiveIntoTheGroundRestartsTheFlight) {
  support::FlyingField field;
  const e2e::Run run = RunSkyrig(field, "-q DIVER",
                                 "at 300 screenshot start.png\n"
                                 "at 500 key F4\n"
                                 "at 1500 key Down\nat 1550 key Down\n"
                                 "at 3800 screenshot up.png\n"
                                 "at 4000 key Up\nat 4050 key Up\nat 4100 key Up\nat 4150 key Up\n"
                                 "at 4200 key Up\n"
                                 "at 6500 screenshot again.png\n"
                                 "at 7000 key Esc\n");
  ASSERT_EQ(run.status, 0) << run.out;
  const Frame start(field.path("start.png")), up(field.path("up.png")), again(field.path("again.png"));
  EXPECT_GT(up.BarRows(1, 52), 10);      // airborne
  EXPECT_EQ(up.BarRows(318, 118), 191);  // at full throttle
  // After the crash: back on the ground at the start line, the controls
  // centred and the throttle closed.
  EXPECT_LE(again.BarRows(1, 52), 1);
  EXPECT_EQ(again.BarRows(318, 118), 0);
  EXPECT_NEAR(again.BarRows(5, 38), start.BarRows(5, 38), 2);  // the distance bar
  const auto [t0, b0] = start.AirplaneRows();
  const auto [t1, b1] = again.AirplaneRows();
  EXPECT_NEAR(b1, b0, 4);
  EXPECT_NEAR(t1, t0, 4);
}

// Pixels of the HUD colour in the text row of the HUD messages.
int HudPixels(const e2e::Rgb& pic) {
  const auto rgb = ColourOf(123);
  int n = 0;
  for (int y = 8; y < 16; ++y)
    for (int x = 0; x < pic.width; ++x) n += pic.is(x, y, rgb.data());
  return n;
}

// A key's message is part of every picture the pilot sees for 1.5 s of
// frame time (more than its ten passes at 70 a second): a screenshot at any
// moment of them shows it, one after them does not.
TEST(SkyrigFlightTest, AHudMessageStaysLongEnoughToBeRead) {
  support::FlyingField field;
  std::string script = "at 2000 key +\nat 4100 key Esc\n";
  for (int t = 2000; t <= 4000; t += 10)
    script += "at " + std::to_string(t) + " screenshot h" + std::to_string(t) + ".png\n";
  const e2e::Run run = RunSkyrig(field, "-q", script);
  ASSERT_EQ(run.status, 0);
  std::vector<int> shown;
  for (int t = 2000; t <= 4000; t += 10) {
    const e2e::Rgb pic = ReadPng(field.path("h" + std::to_string(t) + ".png"));
    ASSERT_FALSE(pic.empty()) << t;
    if (HudPixels(pic) > 40) shown.push_back(t);
  }
  ASSERT_FALSE(shown.empty()) << "the message never shows";
  // It comes within two passes of the key and stays, without a gap, for
  // 1.5 s of frame time: still there a second after the key, gone by two.
  EXPECT_LT(shown.front() - 2000, 30);
  EXPECT_EQ((shown.back() - shown.front()) / 10 + 1, static_cast<int>(shown.size())) << "a gap in the message";
  EXPECT_GE(shown.back(), 3000);
  EXPECT_LT(shown.back(), 4000);
  EXPECT_NEAR(shown.back() - shown.front(), 1500, 60);
}

// Flight models whose values are finite but absurd: each drives the flight
// out of range within a minute of full throttle, a climb and a roll. The
// flight starts again instead of vanishing, and one line says why.
class AbsurdFlightModel : public testing::TestWithParam<const char*> {};

TEST_P(AbsurdFlightModel, RestartsTheFlightAndSaysSoOnce) {
  support::FlyingField field;
  std::filesystem::copy_file(field.path("TRAINER.POL"), field.path("ODD.POL"));
  {
    std::ifstream in(field.path("TRAINER.FM"));
    std::ofstream out(field.path("ODD.FM"));
    out << in.rdbuf() << "\n" << GetParam() << "\n";
  }
  const e2e::Run run = RunSkyrig(field, "-q ODD",
                                 kTakeOff +
                                     "at 4000 key Left\nat 6000 key Up\n"
                                     "at 59000 screenshot late.png\n"
                                     "at 60000 key Esc\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.rfind(kFarewell, 0), 0u) << run.out;
  std::ifstream err(field.path("stderr.txt"));
  const std::string said((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
  EXPECT_EQ(said, "ODD.FM: the flight model's values drove the flight out of range; the flight starts again\n");
  const Frame late(field.path("late.png"));
  ASSERT_FALSE(late.pic.empty());
  EXPECT_GE(late.AirplaneRows().first, 0) << "the airplane is drawn";
}

INSTANTIATE_TEST_SUITE_P(Values, AbsurdFlightModel,
                         testing::Values("Weight = 1e-30", "MeanChord = 10", "WingSpan = 100", "RollDamper = -1e4",
                                         "PitchDamper = -1e8", "LiftDamper = 1e30", "Gravity = -1e30"),
                         [](const auto& info) {
                           std::string name;
                           for (const char* p = info.param; *p != ' '; ++p) name += *p;
                           return name;
                         });

// Where a screenshot shows the airplane: the middle of its own colours'
// pixels and how many there are.
struct Seen {
  int pixels = 0;
  double x = 0, y = 0;
};
Seen AirplaneSeen(const e2e::Rgb& pic) {
  Seen seen;
  for (int colour : {80, 81, 82, 83, 84}) {
    const auto rgb = ColourOf(colour);
    for (int y = 8; y < pic.height; ++y)
      for (int x = 8; x < 312; ++x)
        if (pic.is(x, y, rgb.data())) {
          ++seen.pixels;
          seen.x += x;
          seen.y += y;
        }
  }
  if (seen.pixels > 0) {
    seen.x /= seen.pixels;
    seen.y /= seen.pixels;
  }
  return seen;
}

// A flight away from the field, far past the 131 m a Fixed reaches and out
// beyond 500 m: the airplane stays on the screen, a dot at last, where the
// camera's aim puts it: in the middle column, 10 degrees above the camera's
// axis (row 100 - 320 tan 10 degrees, 44).
TEST(SkyrigFlightTest, FarFromTheFieldTheAirplaneStaysWhereItsDirectionPutsIt) {
  support::FlyingField field;
  std::string script = "at 500 key F4\nat 3000 key Down\nat 3100 key Down\nat 8000 key KP5\n";
  for (int t = 20; t <= 120; t += 10)
    script += "at " + std::to_string(t * 1000) + " screenshot far" + std::to_string(t) + ".png\n";
  script += "at 121000 key Esc\n";
  const e2e::Run run = RunSkyrig(field, "-q", script);
  ASSERT_EQ(run.status, 0);
  for (int t = 20; t <= 120; t += 10) {
    SCOPED_TRACE(::testing::Message() << t << " s");
    const e2e::Rgb pic = ReadPng(field.path("far" + std::to_string(t) + ".png"));
    ASSERT_FALSE(pic.empty());
    const Seen seen = AirplaneSeen(pic);
    ASSERT_GT(seen.pixels, 0) << "the airplane is not drawn";
    EXPECT_LE(seen.pixels, 4) << "far away, it is a dot or little more";
    EXPECT_NEAR(seen.x, 160, 1.0);
    EXPECT_NEAR(seen.y, 44, 2.5);
  }
}

// Golden pictures: the first frame and one in flight. Set SKYRIG_RENEW_GOLDEN
// to write them anew when a change means to change the picture.
TEST(SkyrigFlightTest, PicturesMatchTheGoldenOnes) {
  support::FlyingField field;
  const e2e::Run run = RunSkyrig(field, "-q",
                                 kTakeOff +
                                     "at 50 screenshot first.png\nat 4500 key h\n"
                                     "at 5000 screenshot flight.png\nat 5200 key Esc\n");
  ASSERT_EQ(run.status, 0);
  for (const char* name : {"first.png", "flight.png"}) {
    const std::string golden = std::string(SKYRIG_TEST_DATA "/golden/") + name;
    if (std::getenv("SKYRIG_RENEW_GOLDEN")) {
      std::filesystem::create_directories(SKYRIG_TEST_DATA "/golden");
      std::filesystem::copy_file(field.path(name), golden, std::filesystem::copy_options::overwrite_existing);
    }
    const e2e::Rgb want = ReadPng(golden), got = ReadPng(field.path(name));
    ASSERT_FALSE(want.empty()) << golden;
    EXPECT_EQ(got.width, want.width);
    EXPECT_EQ(got.height, want.height);
    EXPECT_TRUE(got.px == want.px) << name << " differs from " << golden;
  }
}

TEST(SkyrigSoundTest, TheEngineRisesWithTheThrottle) {
  support::FlyingField field;
  const e2e::Run run = RunSkyrig(field, "-q", "at 2000 key F4\nat 4000 key Esc\n", "--audio-out=engine.wav");
  ASSERT_EQ(run.status, 0);
  int rate = 0;
  const std::vector<std::int16_t> s = ReadWav(field.path("engine.wav"), &rate);
  ASSERT_EQ(rate, 44100);
  ASSERT_GT(s.size(), static_cast<std::size_t>(3.5 * rate));
  const double idle = CentreHz(s, rate, 1.0, 1.8);
  const double full = CentreHz(s, rate, 3.0, 3.8);
  EXPECT_GT(idle, 30);
  EXPECT_GT(full, idle * 1.4) << "idle " << idle << " Hz, full " << full << " Hz";
}

// The engine's pitch over a half second from `from` on: the centre of its
// fundamental (two voices a few hertz apart), the strongest line between
// 40 and 130 Hz and whatever lies within 6 Hz of it, Hann-windowed, in
// steps of 0.25 Hz.
double EnginePitchHz(const std::vector<std::int16_t>& s, int rate, double from) {
  // Averages of 8 samples are plenty for 130 Hz and an eighth of the work.
  std::vector<double> x;
  for (auto i = static_cast<std::size_t>(from * rate);
       i + 8 <= s.size() && x.size() < static_cast<std::size_t>(rate / 16); i += 8) {
    double sum = 0;
    for (std::size_t k = 0; k < 8; ++k) sum += s[i + k];
    x.push_back(sum / 8);
  }
  for (std::size_t i = 0; i < x.size(); ++i) x[i] *= 0.5 - 0.5 * std::cos(2 * M_PI * static_cast<double>(i) / x.size());
  std::vector<std::pair<double, double>> lines;  // hertz, power
  for (double hz = 40; hz <= 130; hz += 0.25) {
    const double w = 2 * M_PI * hz / (rate / 8.0), c = 2 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (double v : x) {
      const double s0 = v + c * s1 - s2;
      s2 = s1;
      s1 = s0;
    }
    lines.emplace_back(hz, s1 * s1 + s2 * s2 - c * s1 * s2);
  }
  double strongest = 0, best = -1;
  for (const auto& [hz, power] : lines)
    if (power > best) {
      best = power;
      strongest = hz;
    }
  double total = 0, weighted = 0;
  for (const auto& [hz, power] : lines)
    if (std::abs(hz - strongest) <= 6) {
      total += power;
      weighted += power * hz;
    }
  return total > 0 ? weighted / total : 0;
}

// The engine at full throttle, from the FM chip's emulator at the chip's
// own rate (the default) and from the fast one (--opl=fast). One of its
// voices (modulator feedback 5) makes a band of noise near a third of the
// emulator's rate: the chip's 49 716 Hz put it near 16.5 kHz, where it is
// hardly heard; an emulator running at 44 100 Hz puts it near 14.5 kHz, a
// whine. Each run gives the same WAV twice, and the engine's pitch is the
// same with either emulator.
TEST(SkyrigSoundTest, TheEnginesHighBandLiesWhereTheChipPutsIt) {
  support::FlyingField field;
  const std::string script = "at 300 key F4\nat 4000 key Esc\n";
  std::vector<std::int16_t> sound[2];
  for (int opl = 0; opl < 2; ++opl) {
    std::string bytes[2];
    for (int run = 0; run < 2; ++run) {
      const e2e::Run r =
          RunSkyrig(field, "-q", script, opl ? "--audio-out=engine.wav --opl=fast" : "--audio-out=engine.wav");
      ASSERT_EQ(r.status, 0);
      std::ifstream in(field.path("engine.wav"), std::ios::binary);
      bytes[run].assign(std::istreambuf_iterator<char>(in), {});
    }
    EXPECT_EQ(bytes[0], bytes[1]) << (opl ? "--opl=fast" : "the default") << ": two runs, two different WAVs";
    int rate = 0;
    sound[opl] = ReadWav(field.path("engine.wav"), &rate);
    ASSERT_EQ(rate, 44100);
    ASSERT_GT(sound[opl].size(), static_cast<std::size_t>(3.9 * rate));
  }

  const std::vector<std::int16_t>& chip = sound[0];
  const support::Spectrum spectrum(&chip[44100], static_cast<std::size_t>(2.8 * 44100), 44100);
  // The band's peak: the strongest 500 Hz between 12 and 20 kHz.
  double peak = 0, peakPower = -1;
  for (double hz = 12000; hz < 20000; hz += 250) {
    const double p = spectrum.power(hz, hz + 500);
    if (p > peakPower) {
      peakPower = p;
      peak = hz + 250;
    }
  }
  EXPECT_GE(peak, 16000);
  EXPECT_LE(peak, 17000);
  // Less of it per hertz at 13.5 to 15.5 kHz than at 16 to 17 kHz.
  const double whine = spectrum.power(13500, 15500) / 2, band = spectrum.power(16000, 17000);
  EXPECT_LT(support::Spectrum::Decibels(whine / band), -2.0);

  // The pitch track, every half second from the first on.
  for (double at = 0.5; at <= 3.0; at += 0.5) {
    const double a = EnginePitchHz(sound[0], 44100, at), b = EnginePitchHz(sound[1], 44100, at);
    EXPECT_NEAR(a, b, b * 0.005) << "at " << at << " s";
  }
}

}  // namespace
