// The joystick: detection, readings, the calibration and its file, through
// the virtual game port and through a stand-in game port device of the
// test's own that holds each axis bit high for an exact number of reads.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <vector>

#include "input/Joystick.h"
#include "platform/machine/Machine.h"
#include "support/FileSizeLimit.h"
#include "support/FreshState.h"
#include "support/ScratchDir.h"

namespace {

// Port 201h with exact loop counts: after a write, axis i reads 1 for the
// next reads[i] reads (an absent axis always reads 1); buttons as given.
struct CountingPort : pc::PortDevice {
  std::array<int, 4> reads{};
  std::array<bool, 4> present{true, true, true, true};
  std::uint8_t pressed = 0;  // bits 4-7, 1 = held
  std::array<int, 4> left{};
  int fires = 0;
  std::uint8_t in(std::uint16_t) override {
    std::uint8_t v = static_cast<std::uint8_t>(0xF0 & ~pressed);
    for (int i = 0; i < 4; ++i) {
      if (!present[i] || left[i] > 0) v = static_cast<std::uint8_t>(v | (1 << i));
      if (left[i] > 0) --left[i];
    }
    return v;
  }
  void out(std::uint16_t, std::uint8_t) override {
    left = reads;
    ++fires;
  }
};

struct JoystickTest : support::MachineTest {
  static pc::Machine& M() { return m(); }
  void UseCountingPort() { mapping = M().bus.map(0x201, 0x201, &port); }
  CountingPort port;
  pc::PortMapping mapping;
};

// Stick 1 calibrated over readings 100 .. 300 on both axes, ended with
// the stick centred.
Joystick Calibrated(CountingPort& port) {
  Joystick j;
  j.Present = kAxis1X | kAxis1Y;
  static CountingPort* driven;
  static int step;
  driven = &port;
  step = 0;
  port.reads = {200, 200, 0, 0};
  j.Calibrate(1, [](std::int16_t, std::int16_t) {
    const int path[] = {100, 300, 200};
    if (step < 3) {
      driven->reads[0] = driven->reads[1] = path[step];
    } else {
      driven->pressed = 0x10;
    }
    ++step;
  });
  port.pressed = 0;
  return j;
}

TEST_F(JoystickTest, DetectFindsTheAxesWhoseOneShotEnds) {
  const std::array<bool, 4> none{}, all{true, true, true, true};
  const struct {
    std::array<bool, 4> connected;
    std::uint16_t mask;
  } cases[] = {{none, 0},
               {all, 0x0F},
               {{true, true, false, false}, 0x03},
               {{true, false, true, false}, 0x05},
               {{false, false, false, true}, 0x08}};
  for (const auto& c : cases) {
    pc::Machine::reset();
    for (int i = 0; i < 4; ++i) M().gamePort.setAxisPresent(i, c.connected[i]);
    Joystick j;
    EXPECT_EQ(j.Detect(), c.mask);
    EXPECT_EQ(j.Present, c.mask);
    for (int i = 0; i < 4; ++i) {
      const int axis = 1 << i;
      if (c.connected[i]) {
        EXPECT_GT(j.Reading[axis], 0);
        EXPECT_LT(j.Reading[axis], kJoystickSamples);
      } else {
        EXPECT_EQ(j.Reading[axis], kJoystickSamples);
      }
    }
  }
}

TEST_F(JoystickTest, ReadCountsUntilTheSlowestPresentAxisFalls) {
  UseCountingPort();
  port.reads = {150, 400, 0, 0};
  Joystick j;
  j.Present = kAxis1X | kAxis1Y;
  j.Read(kAxis1X);
  EXPECT_EQ(j.Reading[kAxis1X], 150);
  EXPECT_EQ(port.left[1], 0);  // the loop went on until axis 2 fell
  // A present axis that never falls: the full 10000 samples.
  port.present[1] = false;
  j.Read(kAxis1X);
  EXPECT_EQ(j.Reading[kAxis1X], 150);
  j.Read(kAxis1Y);
  EXPECT_EQ(j.Reading[kAxis1Y], kJoystickSamples);
  // Axis 0 reads the buttons only.
  const int fires = port.fires;
  j.Read(0);
  EXPECT_EQ(port.fires, fires);
}

TEST_F(JoystickTest, ButtonsAreThePortsInvertedHighBits) {
  Joystick j;
  EXPECT_EQ(j.Button(kAnyButton), 0);
  for (int b = 0; b < 4; ++b) {
    M().gamePort.setButton(b, true);
    EXPECT_EQ(j.Button(kAnyButton), 1) << b;
    EXPECT_EQ(j.Buttons, 0x10 << b);
    EXPECT_EQ(j.Button(kButton1), b == 0 ? 1 : 0) << b;
    EXPECT_EQ(j.Button(kButton2), b == 1 ? 1 : 0) << b;
    M().gamePort.setButton(b, false);
  }
  EXPECT_EQ(j.Button(kAnyButton), 0);
}

TEST_F(JoystickTest, CalibrationOverOneHundredToThreeHundred) {
  UseCountingPort();
  Joystick j = Calibrated(port);
  for (int axis : {kAxis1X, kAxis1Y}) {
    EXPECT_EQ(j.Min[axis], 100);
    EXPECT_EQ(j.Max[axis], 300);
    EXPECT_EQ(j.Centre[axis], 200);
    EXPECT_FLOAT_EQ(j.Scale[axis], 2.0f);
  }
  const struct {
    int reading, value;
  } cases[] = {{200, 0}, {300, 50}, {100, -50}, {208, 0}, {212, 6}, {190, 0}, {188, -6}, {400, 100}, {0, -100}};
  for (const auto& c : cases) {
    port.reads[0] = c.reading;
    EXPECT_EQ(j.Value(kAxis1X), c.value) << c.reading;
  }
}

TEST_F(JoystickTest, CalibrationReportsThePositionAsItGoes) {
  UseCountingPort();
  static std::vector<int> xs;
  static CountingPort* driven;
  xs.clear();
  driven = &port;
  Joystick j;
  j.Present = kAxis2Y;  // stick 2 with only its Y axis
  port.reads = {0, 0, 0, 200};
  j.Calibrate(2, [](std::int16_t x, std::int16_t y) {
    xs.push_back(y);
    EXPECT_EQ(x, 0);
    const int path[] = {100, 300, 250};
    if (xs.size() <= 3)
      driven->reads[3] = path[xs.size() - 1];
    else
      driven->pressed = 0x80;  // a button of the other stick ends it too
  });
  // The pass that sees the button reports once more.
  EXPECT_EQ(xs, (std::vector<int>{0, -50, 50, 25, 25}));
  EXPECT_EQ(j.Min[kAxis2X], 32000);  // X is not present: untouched
  EXPECT_EQ(j.Max[kAxis2X], -32000);
  EXPECT_FLOAT_EQ(j.Scale[kAxis2X], 1.0f);
  EXPECT_FLOAT_EQ(j.Scale[kAxis2Y], 2.0f);
  // Neither axis of the pair present: nothing happens.
  Joystick none;
  none.Calibrate(1, nullptr);
  EXPECT_EQ(none.Min[kAxis1X], 32000);
}

TEST_F(JoystickTest, TheDefaultsReadFarOutOfRange) {
  UseCountingPort();
  port.reads = {100, 100, 100, 100};
  Joystick j;
  j.Present = 0x0F;
  EXPECT_EQ(j.Value(kAxis1X), 100 - 32000 - 50);
}

TEST_F(JoystickTest, ARealStickCalibratesToItsEnds) {
  M().gamePort.setAxisPresent(0, true);
  M().gamePort.setAxisPresent(1, true);
  Joystick j;
  ASSERT_EQ(j.Detect(), kAxis1X | kAxis1Y);
  static int calls;
  calls = 0;
  j.Calibrate(1, [](std::int16_t, std::int16_t) {
    pc::GamePort& g = pc::Machine::get().gamePort;
    const double path[] = {-1.0, 1.0, 0.0};
    if (calls < 3) {
      g.setAxis(0, path[calls]);
      g.setAxis(1, -path[calls]);
    } else {
      g.setButton(0, true);
    }
    ++calls;
  });
  M().gamePort.setButton(0, false);
  const struct {
    double position;
    int low, high;
  } cases[] = {{-1.0, -50, -49}, {1.0, 49, 50}, {0.0, 0, 0}, {0.5, 23, 27}};
  for (const auto& c : cases) {
    M().gamePort.setAxis(0, c.position);
    const int v = j.Value(kAxis1X);
    EXPECT_GE(v, c.low) << c.position;
    EXPECT_LE(v, c.high) << c.position;
  }
}

std::vector<unsigned char> FileBytes(const char* name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const char* name, const std::vector<unsigned char>& bytes) {
  std::ofstream(name, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST_F(JoystickTest, TheCalibrationFileIsTheRecordLittleEndian) {
  support::ScratchDir dir;
  Joystick j;
  j.Min[1] = 100;
  j.Max[2] = 0x1234;
  j.Centre[4] = -2;
  j.Reading[8] = 7;
  j.DeadZone[0] = 3;
  j.Range[3] = 0x0102;
  j.Scale[1] = 2.0f;
  j.Buttons = 0x30;
  j.Present = 0x0F;
  ASSERT_EQ(j.SaveCalibration(kCalibrationFile), 1);
  const std::vector<unsigned char> b = FileBytes(kCalibrationFile);
  ASSERT_EQ(b.size(), 148u);
  auto word = [&b](int at) { return b[at] | (b[at + 1] << 8); };
  EXPECT_EQ(word(0), 32000);
  EXPECT_EQ(word(2), 100);
  EXPECT_EQ(word(18 + 4), 0x1234);
  EXPECT_EQ(word(18), 0x10000 - 32000);
  EXPECT_EQ(word(36 + 8), 0xFFFE);
  EXPECT_EQ(word(54 + 16), 7);
  EXPECT_EQ(word(72), 3);
  EXPECT_EQ(word(72 + 2), 5);
  EXPECT_EQ(word(90 + 6), 0x0102);
  EXPECT_EQ(word(90), 50);
  const unsigned char one[] = {0x00, 0x00, 0x80, 0x3F}, two[] = {0x00, 0x00, 0x00, 0x40};
  EXPECT_EQ(std::memcmp(&b[108], one, 4), 0);
  EXPECT_EQ(std::memcmp(&b[112], two, 4), 0);
  EXPECT_EQ(word(144), 0x30);
  EXPECT_EQ(word(146), 0x0F);

  Joystick back;
  ASSERT_EQ(back.LoadCalibration(kCalibrationFile), 1);
  EXPECT_EQ(std::memcmp(back.Min, j.Min, sizeof j.Min), 0);
  EXPECT_EQ(std::memcmp(back.Max, j.Max, sizeof j.Max), 0);
  EXPECT_EQ(std::memcmp(back.Centre, j.Centre, sizeof j.Centre), 0);
  EXPECT_EQ(std::memcmp(back.Reading, j.Reading, sizeof j.Reading), 0);
  EXPECT_EQ(std::memcmp(back.DeadZone, j.DeadZone, sizeof j.DeadZone), 0);
  EXPECT_EQ(std::memcmp(back.Range, j.Range, sizeof j.Range), 0);
  EXPECT_EQ(std::memcmp(back.Scale, j.Scale, sizeof j.Scale), 0);
  EXPECT_EQ(back.Buttons, 0x30);
  EXPECT_EQ(back.Present, 0x0F);
  EXPECT_EQ(Joystick().LoadCalibration("missing.cfg"), 0);
}

TEST_F(JoystickTest, ASaveReplacesTheFileWholeOrNotAtAll) {
  support::ScratchDir dir;
  const std::vector<unsigned char> old(148, 0xAB);
  WriteBytes(kCalibrationFile, old);
  Joystick j;
  ASSERT_EQ(j.SaveCalibration(kCalibrationFile), 1);
  EXPECT_EQ(FileBytes(kCalibrationFile).size(), 148u);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{kCalibrationFile});  // nothing left beside it

  // A symlink planted where a fixed temporary name would be redirects
  // nothing: the file it points to stays as it is.
  WriteBytes("victim", old);
  std::filesystem::create_symlink("victim", std::string(kCalibrationFile) + ".new");
  ASSERT_EQ(j.SaveCalibration(kCalibrationFile), 1);
  EXPECT_EQ(FileBytes("victim"), old);
  EXPECT_FALSE(j.SaveFailed);
}

// In a child: files may grow to 100 bytes only, so the save's writing
// fails halfway, as on a full disk; the status says what the save said.
void SaveCalibrationWithFilesLimitedTo100Bytes() {
  support::LimitFileSize(100);
  Joystick j;
  const int saved = j.SaveCalibration(kCalibrationFile);
  std::_Exit(saved == 0 && j.SaveFailed ? 0 : 1);
}

TEST_F(JoystickTest, ASaveThatFailsHalfwayLeavesTheOldFileWholeAndSaysSo) {
  support::ScratchDir dir;
  const std::vector<unsigned char> old(148, 0xAB);
  WriteBytes(kCalibrationFile, old);
  EXPECT_EXIT(SaveCalibrationWithFilesLimitedTo100Bytes(), testing::ExitedWithCode(0), "");
  EXPECT_EQ(FileBytes(kCalibrationFile), old);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{kCalibrationFile});  // no temporary file left
}

// A file whose scales cannot divide: those axes read 0, never a NaN or a
// division by zero, until they are calibrated again.
TEST_F(JoystickTest, UnusableScalesReadCentred) {
  support::ScratchDir dir;
  UseCountingPort();
  port.reads = {212, 212, 212, 212};
  Joystick good = Calibrated(port);
  good.Present = 0x0F;
  good.Min[4] = good.Min[8] = 100;
  good.Scale[4] = good.Scale[8] = 2.0f;
  ASSERT_EQ(good.SaveCalibration(kCalibrationFile), 1);
  const std::vector<unsigned char> saved = FileBytes(kCalibrationFile);
  auto scaleBytes = [](float f) {
    unsigned char b[4];
    std::memcpy(b, &f, 4);
    return std::vector<unsigned char>(b, b + 4);
  };
  const struct {
    const char* what;
    float scale;
  } cases[] = {{"zero", 0.0f},
               {"negative", -2.0f},
               {"NaN", std::numeric_limits<float>::quiet_NaN()},
               {"infinite", std::numeric_limits<float>::infinity()},
               {"minus infinite", -std::numeric_limits<float>::infinity()}};
  for (const auto& c : cases) {
    std::vector<unsigned char> bytes = saved;
    const std::vector<unsigned char> s = scaleBytes(c.scale);
    std::copy(s.begin(), s.end(), bytes.begin() + 108 + 4 * kAxis1X);  // axis 1 only
    WriteBytes(kCalibrationFile, bytes);
    Joystick j;
    ASSERT_EQ(j.LoadCalibration(kCalibrationFile), 1);
    port.reads = {212, 212, 212, 212};
    EXPECT_EQ(j.Value(kAxis1X), 0) << c.what;
    EXPECT_EQ(j.Value(kAxis1Y), 6) << c.what;
  }
  // A tiny scale gives a huge value, held at the end of the range.
  std::vector<unsigned char> bytes = saved;
  const std::vector<unsigned char> tiny = scaleBytes(1e-30f);
  std::copy(tiny.begin(), tiny.end(), bytes.begin() + 108 + 4 * kAxis1X);
  WriteBytes(kCalibrationFile, bytes);
  Joystick j;
  ASSERT_EQ(j.LoadCalibration(kCalibrationFile), 1);
  EXPECT_EQ(j.Value(kAxis1X), 32767);

  // A short file: what it holds is loaded, the scales it lacks read 0.
  bytes = saved;
  bytes.resize(108 + 4 * 4);  // scales 0 .. 3: axes 1 and 2 calibrated
  WriteBytes(kCalibrationFile, bytes);
  Joystick shortFile;
  shortFile.Present = kAxis1X | kAxis1Y | kAxis2X | kAxis2Y;  // as Detect left it
  ASSERT_EQ(shortFile.LoadCalibration(kCalibrationFile), 1);
  EXPECT_EQ(shortFile.Present, 0x0F);
  EXPECT_EQ(shortFile.Value(kAxis1X), 6);
  EXPECT_EQ(shortFile.Value(kAxis1Y), 6);
  EXPECT_EQ(shortFile.Value(kAxis2X), 0);
  EXPECT_EQ(shortFile.Value(kAxis2Y), 0);
  bytes.resize(5);
  WriteBytes(kCalibrationFile, bytes);
  Joystick tiny5;
  ASSERT_EQ(tiny5.LoadCalibration(kCalibrationFile), 1);
  EXPECT_EQ(tiny5.Min[0], good.Min[0]);
  EXPECT_EQ(tiny5.Min[1], good.Min[1]);
  EXPECT_EQ(tiny5.Min[2], 32000);  // byte 5 alone is no word
  EXPECT_EQ(tiny5.Value(kAxis1X), 0);
}

}  // namespace
