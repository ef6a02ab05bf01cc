// The control devices flown end to end: the simulator headless in each
// control mode, a skyrig.cfg written for it, the devices moved by the input
// script (the game port's sticks and buttons, the mouse's mickeys, a
// transmitter's pulse train on the parallel port).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "FlightPicture.h"
#include "SkyrigRun.h"
#include "support/CommandRun.h"
#include "support/SetupFixture.h"

namespace {

using e2e::AileronMark;
using e2e::ColourOf;
using e2e::ElevatorMark;
using e2e::HeightBar;
using e2e::PowerBar;
using e2e::ReadPng;
using e2e::RunSkyrig;

const std::string kFarewell =
    "\n\nThank you for flying with SKYRIG.\n\n"
    "We hope you enjoyed the flight and that\n"
    "you will fly with us again.\n\n";

void WriteSetup(const support::FlyingField& field, std::uint16_t mode, std::uint16_t joystickOptions = 0) {
  support::SetupChoices choices;
  choices.controlMode = mode;
  choices.soundChoice = support::kSoundNoneChoice;
  choices.joystickOptions = joystickOptions;
  ASSERT_TRUE(support::WriteSetupFile(field.dir(), choices));
}

std::size_t FileSize(const std::string& path) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  return ec ? 0 : static_cast<std::size_t>(size);
}

// Stick 1 connected, moved to its corners and back to the centre, then
// button 1 pressed and released: the calibration screen's whole work.
const std::string kCalibrateStick1 =
    "at 0 joystick 0 0\nat 0 joystick 1 0\n"
    "at 300 joystick 0 -1\nat 300 joystick 1 -1\n"
    "at 500 joystick 0 1\nat 500 joystick 1 1\n"
    "at 700 joystick 0 0\nat 700 joystick 1 0\n"
    "at 1100 button 0 down\nat 1200 button 0 up\n";

TEST(SkyrigDevicesTest, EveryControlModeFliesAndEndsWithTheFarewell) {
  const struct {
    const char* what;
    std::uint16_t mode, options;
    std::string script;
  } cases[] = {
      {"keyboard", support::kKeyboardOnly, 0, "at 500 key F4\nat 1500 key Down\n"},
      {"joystick", support::kJoystickMode, 0x07, kCalibrateStick1 + "at 2000 joystick 0 0.5\nat 2500 joystick 1 0.5\n"},
      {"mouse", support::kMouseMode, 0, "at 500 key F4\nat 1500 mouse 40 -40\nat 2000 mouse -10 10\n"},
      {"radio", support::kRadioMode, 0, "at 100 ppm 1500 1500 1000 1500 1500 1500\nat 2000 ppm 1700 1300 1200 1600\n"},
  };
  for (const auto& c : cases) {
    support::FlyingField field({.joystickPictures = true});
    WriteSetup(field, c.mode, c.options);
    const e2e::Run run = RunSkyrig(field, "-q", c.script + "at 4000 key Esc\n");
    EXPECT_EQ(run.status, 0) << c.what;
    const std::regex report(kFarewell + "Tour Statistics :\n\nAverage Frames per second : [0-9]+\\.[0-9]\n" +
                            "\nFrametime \\(Calculated\\)    : [0-9]+ uS\n");
    EXPECT_TRUE(std::regex_match(run.out, report)) << c.what << "\n" << run.out;
  }
}

TEST(SkyrigDevicesTest, ATransmitterAtTheThrottlesLowEndFliesAtFullThrottle) {
  // The throttle channel (the third) at 1.0 ms is full throttle, at 2.0 ms
  // idle; the other channels centred.
  const struct {
    const char* pulses;
    int power;
  } cases[] = {{"1500 1500 1000 1500 1500 1500 1500 1500", 191}, {"1500 1500 2000 1500 1500 1500 1500 1500", 0}};
  for (const auto& c : cases) {
    support::FlyingField field;
    WriteSetup(field, support::kRadioMode);
    const e2e::Run run = RunSkyrig(field, "-q",
                                   std::string("at 100 ppm ") + c.pulses +
                                       "\nat 1500 key F2\nat 1510 screenshot power.png\n"
                                       "at 1600 key Esc\n");
    ASSERT_EQ(run.status, 0) << run.out;
    const e2e::Rgb pic = ReadPng(field.path("power.png"));
    ASSERT_FALSE(pic.empty());
    // The transmitter overrides the throttle keys in the next pass.
    EXPECT_EQ(PowerBar(pic), c.power) << c.pulses;
  }
}

TEST(SkyrigDevicesTest, TheTransmittersSticksMoveTheControls) {
  support::FlyingField field;
  support::SetupChoices choices;
  choices.controlMode = support::kRadioMode;
  // Aileron on the first channel reversed, elevator on the second.
  choices.channelReversed = {1, 0, 0, 0, 0, 0, 0, 0};
  ASSERT_TRUE(support::WriteSetupFile(field.dir(), choices));
  const e2e::Run run = RunSkyrig(field, "-q",
                                 "at 100 ppm 1500 1500 1500 1500 1500 1500 1500 1500\nat 200 key h\n"
                                 "at 1000 screenshot centre.png\n"
                                 "at 1100 ppm 1200 1800 1500 1500 1500 1500 1500 1500\n"
                                 "at 1500 screenshot moved.png\n"
                                 "at 1600 key Esc\n");
  ASSERT_EQ(run.status, 0) << run.out;
  const e2e::Rgb centre = ReadPng(field.path("centre.png")), moved = ReadPng(field.path("moved.png"));
  // 1.2 ms reversed is a right roll; 1.8 ms on the elevator is nose up
  // (the stick display's elevator mark goes down).
  EXPECT_NEAR(AileronMark(centre), 25, 1);
  EXPECT_NEAR(ElevatorMark(centre), 25, 1);
  EXPECT_EQ(AileronMark(moved), 25 + 15);
  EXPECT_EQ(ElevatorMark(moved), 25 + 14);
}

// A transmitter whose centred sticks give 1.7 ms, not 1.509: TEST finds the
// offset that centres its dots, and the simulator given TEST's figure in
// SKYRIG_RX_OFFSET shows the sticks centred, where without it they lean.
TEST(SkyrigDevicesTest, TestsFigureInTheOffsetSettingCentresTheTransmittersSticks) {
  const std::string centred = "at 100 ppm 1700 1700 1700 1700 1700 1700 1700 1700\n";
  // TEST: DOWN lowers ADJUSTVALUE by 10 from -3600; a picture after each.
  constexpr int kPresses = 80;
  std::string txScript = centred;
  for (int k = 1; k <= kPresses; ++k)
    txScript += "at " + std::to_string(200 + 100 * k) + " key Down\nat " + std::to_string(250 + 100 * k) +
                " screenshot tx" + std::to_string(k) + ".png\n";
  txScript += "at " + std::to_string(300 + 100 * kPresses) + " key Esc\n";
  support::FlyingField tx;
  std::ofstream(tx.path("tx.txt")) << txScript;
  const support::CommandRun txRun =
      support::RunCommand("cd '" + tx.dir() + "' && '" SKYRIG_FLY_DIR "/txtest' --headless --input=tx.txt 2>&1");
  ASSERT_EQ(txRun.status, 0) << txRun.out;
  // The dot of channels 1 and 2 at the centre of its box: yellow in columns
  // 399 to 401, rows 148 to 151, and not beside them.
  const std::uint8_t yellow[3] = {255, 255, 85};
  auto centredDot = [&](const e2e::Rgb& pic) {
    for (int y = 146; y <= 153; ++y)
      for (int x = 397; x <= 403; ++x)
        if (pic.is(x, y, yellow) != (x >= 399 && x <= 401 && y >= 148 && y <= 151)) return false;
    return true;
  };
  int figure = 0;
  for (int k = 1; k <= kPresses && figure == 0; ++k) {
    const e2e::Rgb pic = ReadPng(tx.path("tx" + std::to_string(k) + ".png"));
    ASSERT_FALSE(pic.empty()) << k;
    if (centredDot(pic)) figure = -3600 - 10 * k;
  }
  ASSERT_NE(figure, 0) << "TEST never centred the dots";
  EXPECT_LT(figure, -4000);

  auto sticks = [&](const std::string& setting, std::string* err) {
    support::FlyingField field;
    WriteSetup(field, support::kRadioMode);
    std::ofstream(field.path("flight.txt"))
        << centred + "at 200 key h\nat 1000 screenshot sticks.png\nat 1100 key Esc\n";
    const support::CommandRun run =
        support::RunCommand("cd '" + field.dir() + "' && " + setting +
                            " '" SKYRIG_FLY_DIR "/skyrig' --headless --input=flight.txt -q 2>stderr.txt");
    EXPECT_EQ(run.status, 0) << run.out;
    std::ifstream in(field.path("stderr.txt"));
    *err = std::string(std::istreambuf_iterator<char>(in), {});
    return ReadPng(field.path("sticks.png"));
  };
  std::string errDefault, errTest, errPositive;
  const e2e::Rgb leaning = sticks("env -u SKYRIG_RX_OFFSET", &errDefault);
  // TEST's figure as it shows it, and without its minus sign.
  const e2e::Rgb given = sticks("SKYRIG_RX_OFFSET=" + std::to_string(figure), &errTest);
  const e2e::Rgb positive = sticks("SKYRIG_RX_OFFSET=" + std::to_string(-figure), &errPositive);
  ASSERT_FALSE(leaning.empty());
  ASSERT_FALSE(given.empty());
  EXPECT_GT(std::abs(AileronMark(leaning) - 25), 5);
  EXPECT_GT(std::abs(ElevatorMark(leaning) - 25), 5);
  for (const e2e::Rgb* pic : {&given, &positive}) {
    EXPECT_NEAR(AileronMark(*pic), 25, 1);
    EXPECT_NEAR(ElevatorMark(*pic), 25, 1);
  }
  EXPECT_EQ(errDefault, "");
  char line[160];
  std::snprintf(line, sizeof line, "a centred stick is %d counts (%.3f ms), not 3600 (1.509 ms)\n", -figure,
                -figure / 2386.364);
  EXPECT_EQ(errTest, "SKYRIG_RX_OFFSET=" + std::to_string(figure) + ": " + line);
  EXPECT_EQ(errPositive, "SKYRIG_RX_OFFSET=" + std::to_string(-figure) + ": " + line);
}

// What SKYRIG_RX_OFFSET does not take is said once, and the default flown.
TEST(SkyrigDevicesTest, AnOffsetSettingNotACountIsSaidAndTheDefaultFlown) {
  const std::string said =
      ": not a count from 1000 to 10000 (TEST's ADJUSTVALUE, with or without its minus sign); "
      "flying with 3600\n";
  const struct {
    const char* value;
    const char* shown;
  } cases[] = {{"abc", "abc"},         {"999", "999"},     {"10001", "10001"},
               {"3600.5", "3600.5"},   {"+3650", "+3650"}, {"--3650", "--3650"},
               {" 3650", " 3650"},     {"3650x", "3650x"}, {"99999999999999999999", "99999999999999999999"},
               {"\x1b[2J", "\\x1b[2J"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    support::FlyingField field;
    WriteSetup(field, support::kRadioMode);
    std::ofstream(field.path("flight.txt")) << "at 100 ppm 1509 1509 1509 1509\nat 200 key h\n"
                                               "at 800 screenshot sticks.png\nat 900 key Esc\n";
    const support::CommandRun run =
        support::RunCommand("cd '" + field.dir() + "' && SKYRIG_RX_OFFSET=\"$(printf '%b' '" + c.value +
                            "')\" '" SKYRIG_FLY_DIR "/skyrig' --headless --input=flight.txt -q 2>stderr.txt");
    EXPECT_EQ(run.status, 0) << run.out;
    std::ifstream in(field.path("stderr.txt"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), std::string("SKYRIG_RX_OFFSET=") + c.shown + said);
    const e2e::Rgb pic = ReadPng(field.path("sticks.png"));
    EXPECT_NEAR(AileronMark(pic), 25, 1);
  }
}

TEST(SkyrigDevicesTest, TheCalibrationScreenIsTheGoldenPictureAndSavesTheStick) {
  support::FlyingField field({.joystickPictures = true});
  WriteSetup(field, support::kJoystickMode, 0x01);
  const e2e::Run run = RunSkyrig(field, "-q",
                                 kCalibrateStick1 +
                                     "at 1000 screenshot calibration.png\n"
                                     "at 1500 key Esc\n");
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(FileSize(field.path("joycal.cfg")), 148u);
  const std::string name = "calibration.png";
  const std::string golden = std::string(SKYRIG_TEST_DATA "/golden/") + name;
  if (std::getenv("SKYRIG_RENEW_GOLDEN"))
    std::filesystem::copy_file(field.path(name), golden, std::filesystem::copy_options::overwrite_existing);
  const e2e::Rgb want = ReadPng(golden), got = ReadPng(field.path(name));
  ASSERT_FALSE(want.empty()) << golden;
  EXPECT_TRUE(got.px == want.px) << name << " differs from " << golden;
}

TEST(SkyrigDevicesTest, WithoutItsPicturesTheCalibrationScreenStillWorks) {
  support::FlyingField field;
  WriteSetup(field, support::kJoystickMode, 0x01);
  const e2e::Run run = RunSkyrig(field, "-q", kCalibrateStick1 + "at 1500 key Esc\n");
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(FileSize(field.path("joycal.cfg")), 148u);
}

// A start in joystick mode with no stick connected calibrates nothing and
// writes no joycal.cfg; the next start with a stick calibrates it and
// writes it then.
TEST(SkyrigDevicesTest, AStartWithoutAStickWritesNoCalibrationTheNextOneWithAStickDoes) {
  support::FlyingField field({.joystickPictures = true});
  WriteSetup(field, support::kJoystickMode, 0x07);
  const e2e::Run without = RunSkyrig(field, "-q", "at 1000 key Esc\n");
  ASSERT_EQ(without.status, 0) << without.out;
  EXPECT_NE(without.out.find(kFarewell), std::string::npos) << without.out;
  EXPECT_FALSE(std::filesystem::exists(field.path("joycal.cfg")));

  const e2e::Run with =
      RunSkyrig(field, "-q", kCalibrateStick1 + "at 1000 screenshot calibration.png\nat 1500 key Esc\n");
  ASSERT_EQ(with.status, 0) << with.out;
  const e2e::Rgb pic = ReadPng(field.path("calibration.png"));
  ASSERT_FALSE(pic.empty());
  EXPECT_TRUE(pic.is(118, 108, ColourOf(20).data())) << "the calibration screen's target box";
  EXPECT_EQ(FileSize(field.path("joycal.cfg")), 148u);
}

TEST(SkyrigDevicesTest, TheSavedCalibrationIsUsedNextTime) {
  support::FlyingField field({.joystickPictures = true});
  WriteSetup(field, support::kJoystickMode, 0x01);
  ASSERT_EQ(RunSkyrig(field, "-q", kCalibrateStick1 + "at 1500 key Esc\n").status, 0);
  std::ifstream in(field.path("joycal.cfg"), std::ios::binary);
  const std::vector<char> saved{std::istreambuf_iterator<char>(in), {}};
  ASSERT_EQ(saved.size(), 148u);
  // No calibration screen: the flight from the start, the stick at once.
  const e2e::Run run = RunSkyrig(field, "-q",
                                 "at 0 joystick 0 0\nat 0 joystick 1 0\nat 100 key h\n"
                                 "at 300 joystick 0 1\nat 500 screenshot flying.png\nat 600 key Esc\n");
  ASSERT_EQ(run.status, 0) << run.out;
  const e2e::Rgb pic = ReadPng(field.path("flying.png"));
  EXPECT_EQ(AileronMark(pic), 25 + 15);
}

TEST(SkyrigDevicesTest, JoystickMovesRollTheAirplane) {
  // A take-off with the stick, then a roll right with it or none.
  auto fly = [](const char* roll, e2e::Rgb* sticks, e2e::Rgb* later) {
    support::FlyingField field({.joystickPictures = true});
    WriteSetup(field, support::kJoystickMode, 0x01);
    const e2e::Run run = RunSkyrig(field, "-q",
                                   kCalibrateStick1 +
                                       "at 1500 key F4\nat 1600 key h\n"
                                       "at 3000 joystick 1 0.5\nat 4500 joystick 1 0\n" +
                                       std::string("at 5000 joystick 0 ") + roll +
                                       "\nat 5300 screenshot sticks.png\nat 6500 screenshot later.png\n"
                                       "at 6600 key Esc\n");
    ASSERT_EQ(run.status, 0) << run.out;
    *sticks = ReadPng(field.path("sticks.png"));
    *later = ReadPng(field.path("later.png"));
  };
  e2e::Rgb level, levelLater, rolled, rolledLater;
  fly("0", &level, &levelLater);
  fly("0.6", &rolled, &rolledLater);
  ASSERT_FALSE(level.empty());
  ASSERT_FALSE(rolled.empty());
  EXPECT_GT(HeightBar(level), 5);  // airborne
  EXPECT_NEAR(AileronMark(level), 25, 1);
  EXPECT_GE(AileronMark(rolled), 25 + 9);  // aileron about 30
  EXPECT_FALSE(levelLater.px == rolledLater.px);
}

TEST(SkyrigDevicesTest, MouseMotionPitchesTheAirplane) {
  // Full throttle by key; the mouse pulled back (downwards) from 1.5 s to
  // 5 s, one motion every 10 ms, lifts the nose: the airplane takes off.
  // Without it the elevator stays centred and the airplane on the ground.
  auto fly = [](bool pull) {
    support::FlyingField field;
    WriteSetup(field, support::kMouseMode);
    std::string script = "at 500 key F4\nat 100 key h\n";
    if (pull)
      for (int t = 1500; t < 5000; t += 10) script += "at " + std::to_string(t) + " mouse 0 40\n";
    script += "at 3000 screenshot pull.png\nat 5500 screenshot climb.png\nat 5600 key Esc\n";
    const e2e::Run run = RunSkyrig(field, "-q", script);
    EXPECT_EQ(run.status, 0) << run.out;
    return std::make_pair(ReadPng(field.path("pull.png")), ReadPng(field.path("climb.png")));
  };
  const auto [steadyPull, steadyClimb] = fly(false);
  const auto [pulledPull, pulledClimb] = fly(true);
  ASSERT_FALSE(pulledClimb.empty());
  // The elevator mark shows the nose-up stick while the mouse moves.
  EXPECT_GT(ElevatorMark(pulledPull), ElevatorMark(steadyPull) + 2);
  EXPECT_LE(HeightBar(steadyClimb), 2);
  EXPECT_GT(HeightBar(pulledClimb), 20);
}

}  // namespace

namespace {

TEST(SkyrigDevicesTest, ButtonTwoShowsTheFlightStateWhileItIsHeld) {
  support::FlyingField field({.joystickPictures = true});
  WriteSetup(field, support::kJoystickMode, 0x01);
  const e2e::Run run = RunSkyrig(field, "-q",
                                 kCalibrateStick1 +
                                     "at 2000 button 1 down\nat 2300 screenshot text.png\n"
                                     "at 2600 button 1 up\nat 3000 screenshot back.png\nat 3100 key Esc\n");
  ASSERT_EQ(run.status, 0) << run.out;
  // The printout comes before the farewell, once.
  const std::size_t printout = run.out.find("pos_x");
  ASSERT_NE(printout, std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("pos_x", printout + 1), std::string::npos);
  EXPECT_LT(printout, run.out.find("Thank you for flying"));
  // The text screen while the button is held, the flight again after it.
  const e2e::Rgb text = ReadPng(field.path("text.png")), back = ReadPng(field.path("back.png"));
  EXPECT_EQ(text.width, 640);
  EXPECT_EQ(text.height, 400);
  EXPECT_EQ(back.width, 320);
  EXPECT_EQ(back.height, 200);
}

}  // namespace

namespace {

// Choosing the joystick mode on the setup screens asks for a calibration:
// the calibration screen comes even though joycal.cfg is there, and writes
// it anew.
TEST(SkyrigDevicesTest, ChoosingTheJoystickInTheSetupCalibratesAgain) {
  support::FlyingField field({.joystickPictures = true});
  WriteSetup(field, support::kKeyboardOnly);
  const std::vector<char> old(148, 0);
  std::ofstream(field.path("joycal.cfg"), std::ios::binary).write(old.data(), static_cast<std::streamsize>(old.size()));
  const e2e::Run run =
      RunSkyrig(field, "-qs", std::string(e2e::kChooseStick1AndCalibrate) + "at 1600 screenshot calibration.png\n");
  ASSERT_EQ(run.status, 0) << run.out;
  const e2e::Rgb pic = ReadPng(field.path("calibration.png"));
  ASSERT_FALSE(pic.empty());
  EXPECT_TRUE(pic.is(118, 108, ColourOf(20).data()));  // the target box
  EXPECT_TRUE(pic.is(160, 140, ColourOf(support::kCursorColour).data()));
  std::ifstream in(field.path("joycal.cfg"), std::ios::binary);
  const std::vector<char> now{std::istreambuf_iterator<char>(in), {}};
  ASSERT_EQ(now.size(), 148u);
  EXPECT_NE(now, old);
}

}  // namespace
