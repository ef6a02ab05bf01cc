// The calibration screen: the cursor's aim and step, the target box, the
// pictures, and a whole calibration driven through the virtual game port
// by events on the machine's clock.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "input/CalibrationScreen.h"
#include "input/Devices.h"
#include "input/Joystick.h"
#include "platform/dos/Display.h"
#include "platform/machine/Machine.h"
#include "support/FreshState.h"
#include "support/ScratchDir.h"
#include "support/TextFile.h"
#include "video/Image.h"
#include "video/ResourceFile.h"
#include "video/Screen.h"

namespace {

constexpr std::uint8_t kSky = 7;
constexpr std::uint8_t kHelp = 60, kStick1 = 61, kStick2 = 62, kCursor = 63;

void AddPicture(const char* name, int w, int h, std::uint8_t colour) {
  std::vector<std::uint8_t> px(static_cast<std::size_t>(w * h), colour);
  if (colour == kCursor) {  // a cursor with a transparent corner
    px[0] = 255;
  }
  const std::vector<std::uint8_t> bytes = MakeImageResource(w, h, px.data());
  {
    std::FILE* f = std::fopen("part.bin", "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  ResourceFile archive;
  archive.Add("skyrig.res", name, "part.bin");
  std::filesystem::remove("part.bin");
}

struct CalibrationScreenTest : support::MachineTest {
  void SetUp() override {
    support::MachineTest::SetUp();
    ASSERT_EQ(screen.AllocBuffer(), 1);
    screen.SelectTarget(1);
    screen.SetWindow(0, 0, 320, 200);
    screen.SetGraphMode();
    sky.assign(kSurfaceBytes, kSky);
    ResetDevices();
  }
  void TearDown() override {
    ResetDevices();
    support::MachineTest::TearDown();
  }
  static pc::Machine& M() { return pc::Machine::get(); }
  static void AllPictures() {
    AddPicture("jstick", 176, 60, kHelp);
    AddPicture("jstick1", 100, 25, kStick1);
    AddPicture("jstick2", 100, 25, kStick2);
    AddPicture("jstick3", 16, 16, kCursor);
  }
  // At `ms` from now, an action on the game port.
  static void At(unsigned ms, void (*action)()) {
    M().clock.schedule(M().now() + pc::ClocksFromMilliseconds(ms), action);
  }
  // Sticks connected and moved to their ends, each calibration ended with
  // the stick centred and its button 1 pressed (stick 1 at 300 ms, stick 2
  // at 700 ms).
  static void ScriptedSticks() {
    for (int a = 0; a < 4; ++a) M().gamePort.setAxisPresent(a, true);
    At(50, [] { Axes(-1.0); });
    At(100, [] { Axes(1.0); });
    At(150, [] { Axes(0.0); });
    At(300, [] { M().gamePort.setButton(0, true); });
    At(400, [] { M().gamePort.setButton(0, false); });
    At(450, [] { Axes(-1.0); });
    At(500, [] { Axes(1.0); });
    At(550, [] { Axes(0.0); });
    At(700, [] { M().gamePort.setButton(2, true); });
  }
  static void Axes(double p) {
    for (int a = 0; a < 4; ++a) M().gamePort.setAxis(a, p);
  }
  static std::uint8_t Shown(int x, int y) { return pc::DisplayMemory()[y * kSurfaceWidth + x]; }
  std::vector<std::uint8_t> sky;
};

TEST_F(CalibrationScreenTest, TheCursorAimsInsideTheBoxAndStepsFourPixels) {
  const struct {
    int x, y;
    int aimX, aimY;
  } cases[] = {{-50, 0, 128, 140}, {50, 0, 192, 140},   {0, -50, 160, 118},
               {0, 50, 160, 172},  {10, -10, 170, 130}, {-100, 100, 128, 172}};
  for (const auto& c : cases) {
    calibrationCursor = CalibrationCursor{};
    std::vector<int> xs;
    for (int i = 0; i < 20; ++i) {
      const int before = calibrationCursor.x, beforeY = calibrationCursor.y;
      CursorCallback(static_cast<std::int16_t>(c.x), static_cast<std::int16_t>(c.y));
      EXPECT_LE(std::abs(calibrationCursor.x - before), 4);
      EXPECT_LE(std::abs(calibrationCursor.y - beforeY), 4);
    }
    EXPECT_EQ(calibrationCursor.x, c.aimX) << c.x << "," << c.y;
    EXPECT_EQ(calibrationCursor.y, c.aimY) << c.x << "," << c.y;
  }
  // From -50 to +50: 4 pixels a call, 16 calls from 128 to 192.
  calibrationCursor.x = 128;
  for (int i = 1; i <= 16; ++i) {
    CursorCallback(50, 0);
    EXPECT_EQ(calibrationCursor.x, 128 + 4 * i);
  }
}

TEST_F(CalibrationScreenTest, TheTargetBoxIsADoubleFrameAroundAWhiteField) {
  screen.Clear(0);
  DrawTargetBox();
  const std::uint8_t* gb = screen.graphBuffer;
  auto at = [gb](int x, int y) { return gb[y * kSurfaceWidth + x]; };
  const struct {
    int x, y, colour;
  } cases[] = {{117, 108, 0},  {118, 108, 20}, {202, 108, 12}, {203, 108, 0},  {118, 181, 20}, {118, 182, 12},
               {202, 182, 12}, {202, 150, 12}, {119, 109, 15}, {120, 110, 12}, {200, 110, 20}, {120, 179, 12},
               {120, 180, 20}, {200, 179, 20}, {200, 180, 20}, {201, 181, 15}, {160, 140, 15}, {119, 183, 0}};
  for (const auto& c : cases) EXPECT_EQ(at(c.x, c.y), c.colour) << c.x << "," << c.y;
}

TEST_F(CalibrationScreenTest, AReadableFileIsLoadedAndNothingShown) {
  support::ScratchDir dir;
  AllPictures();
  Joystick saved;
  saved.Min[1] = 123;
  saved.Scale[1] = 3.0f;
  ASSERT_EQ(saved.SaveCalibration(kCalibrationFile), 1);
  screen.Clear(9);
  std::memset(pc::DisplayMemory(), 9, kSurfaceBytes);
  CalibrationScreen(0, 0x07, sky.data());
  EXPECT_EQ(joystick.Min[1], 123);
  EXPECT_FLOAT_EQ(joystick.Scale[1], 3.0f);
  EXPECT_EQ(screen.graphBuffer[0], 9);
  EXPECT_EQ(Shown(160, 140), 9);
}

TEST_F(CalibrationScreenTest, BothSticksCalibratedAndSaved) {
  support::ScratchDir dir;
  AllPictures();
  ScriptedSticks();
  CalibrationScreen(1, 0x01 | 0x04, sky.data());
  for (int axis : {kAxis1X, kAxis1Y, kAxis2X, kAxis2Y}) {
    EXPECT_LT(joystick.Min[axis], joystick.Max[axis]) << axis;
    EXPECT_GT(joystick.Scale[axis], 0.0f) << axis;
  }
  ASSERT_TRUE(std::filesystem::exists(kCalibrationFile));
  EXPECT_EQ(std::filesystem::file_size(kCalibrationFile), 148u);
  // The screen as it stands: sky, the help picture, stick 2's name, the box
  // and the cursor at the centre, where the stick ended.
  EXPECT_EQ(Shown(5, 5), kSky);
  EXPECT_EQ(Shown(72, 10), kHelp);
  EXPECT_EQ(Shown(247, 69), kHelp);
  EXPECT_EQ(Shown(248, 69), kSky);
  EXPECT_EQ(Shown(110, 75), kStick2);
  EXPECT_EQ(Shown(209, 99), kStick2);
  EXPECT_EQ(Shown(118, 108), 20);
  EXPECT_EQ(Shown(calibrationCursor.x, calibrationCursor.y), kCursor);
  EXPECT_EQ(Shown(calibrationCursor.x - 8, calibrationCursor.y - 8), 15);  // the transparent corner
  EXPECT_NEAR(calibrationCursor.x, 160, 2);
  EXPECT_NEAR(calibrationCursor.y, 140, 2);
  // The graph buffer is left clean of the cursor.
  EXPECT_EQ(screen.graphBuffer[calibrationCursor.y * kSurfaceWidth + calibrationCursor.x], 15);
}

TEST_F(CalibrationScreenTest, OnlyTheSticksTheOptionsUse) {
  support::ScratchDir dir;
  AllPictures();
  ScriptedSticks();
  // Stick 2 for the rudder only: stick 1 is left alone; any button (here
  // stick 1's, at 300 ms) ends stick 2's calibration.
  CalibrationScreen(1, 0x04, sky.data());
  EXPECT_EQ(joystick.Min[kAxis1X], 32000);
  EXPECT_LT(joystick.Min[kAxis2X], joystick.Max[kAxis2X]);
  EXPECT_TRUE(std::filesystem::exists(kCalibrationFile));
}

// joycal.cfg holds a calibration only when a stick went through one: with
// none of the sticks the options use found, no file is made and one that
// is there stays as it was.
TEST_F(CalibrationScreenTest, WhenNoStickIsCalibratedNoFileIsWritten) {
  const struct {
    const char* what;
    std::vector<int> axes;  // the game port's axes connected
    std::uint16_t options;
    bool calibrated;
  } cases[] = {
      {"no stick", {}, 0x07, false},
      {"stick 1's Y axis alone", {1}, 0x01, false},
      {"stick 2 alone, the options use stick 1", {2, 3}, 0x01, false},
      {"stick 1 alone, the options use stick 2", {0, 1}, 0x06, false},
      {"stick 2 alone, the options use both", {2, 3}, 0x05, true},
      {"stick 1 alone, the options use both", {0, 1}, 0x05, true},
  };
  const std::string old(kCalibrationBytes, '\x11');
  for (const auto& c : cases) {
    for (const bool fileThere : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (fileThere ? ", joycal.cfg there" : ", no joycal.cfg"));
      support::ScratchDir dir;
      AllPictures();
      ResetDevices();
      if (fileThere) {
        std::FILE* f = std::fopen(kCalibrationFile, "wb");
        std::fwrite(old.data(), 1, old.size(), f);
        std::fclose(f);
      }
      for (int a = 0; a < 4; ++a) M().gamePort.setAxisPresent(a, false);
      for (int a : c.axes) M().gamePort.setAxisPresent(a, true);
      // A press ends a calibration that runs; none is left for the next case.
      const pc::Time start = M().now();
      const auto press =
          M().clock.schedule(start + pc::ClocksFromMilliseconds(100), [] { M().gamePort.setButton(0, true); });
      const auto release =
          M().clock.schedule(start + pc::ClocksFromMilliseconds(200), [] { M().gamePort.setButton(0, false); });
      CalibrationScreen(1, c.options, sky.data());
      M().clock.cancel(press);
      M().clock.cancel(release);
      M().gamePort.setButton(0, false);
      if (c.calibrated) {
        ASSERT_TRUE(std::filesystem::exists(kCalibrationFile));
        EXPECT_EQ(std::filesystem::file_size(kCalibrationFile), 148u);
        EXPECT_NE(support::ReadText(kCalibrationFile), old);
      } else if (fileThere) {
        EXPECT_EQ(support::ReadText(kCalibrationFile), old);
      } else {
        EXPECT_FALSE(std::filesystem::exists(kCalibrationFile));
      }
      EXPECT_FALSE(joystick.SaveFailed);
    }
  }
}

TEST_F(CalibrationScreenTest, WithoutItsPicturesTheScreenStillCalibrates) {
  support::ScratchDir dir;
  AddPicture("other", 4, 4, 1);
  ScriptedSticks();
  CalibrationScreen(1, 0x01, sky.data());
  EXPECT_GT(joystick.Scale[kAxis1X], 0.0f);
  EXPECT_TRUE(std::filesystem::exists(kCalibrationFile));
  EXPECT_EQ(Shown(72, 10), kSky);
  EXPECT_EQ(Shown(110, 75), kSky);
  EXPECT_EQ(Shown(118, 108), 20);
  EXPECT_EQ(Shown(calibrationCursor.x, calibrationCursor.y), 15);  // an unseen cursor
}

TEST_F(CalibrationScreenTest, PicturesOfTheWrongSizeDrawWhatFits) {
  support::ScratchDir dir;
  AddPicture("jstick", 20, 5, kHelp);
  AddPicture("jstick1", 300, 190, kStick1);
  AddPicture("jstick3", 8, 8, kCursor);
  ScriptedSticks();
  CalibrationScreen(1, 0x01, sky.data());
  EXPECT_EQ(Shown(91, 14), kHelp);
  EXPECT_EQ(Shown(92, 14), kSky);
  EXPECT_EQ(Shown(209, 99), kStick1);
  EXPECT_EQ(Shown(210, 99), kSky);
  EXPECT_TRUE(std::filesystem::exists(kCalibrationFile));
}

}  // namespace
