// The simulator flown end to end, headless, from scripts: the exit report,
// the timer options, a take-off seen in screenshots, a crash that restarts
// the flight, the start-up failures, the engine sound.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

#include "SkyrigRun.h"
#include "WavAnalysis.h"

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
const std::string kTakeOff =
    "at 500 key F4\n"
    "at 1500 key Down\nat 1600 key Down\nat 1700 key Down\n";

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

}  // namespace
