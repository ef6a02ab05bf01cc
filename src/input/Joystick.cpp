#include "input/Joystick.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/dos/Conio.h"
#include "platform/dos/Files.h"
#include "platform/dos/Interrupts.h"
#include "platform/dos/Ports.h"
#include "platform/dos/Printable.h"
#include "platform/dos/Truncate.h"

Joystick joystick;

namespace {

constexpr std::uint16_t kGamePort = 0x201;
constexpr int kAxisBits[] = {kAxis1X, kAxis1Y, kAxis2X, kAxis2Y};
constexpr double kCalibratedSpan = 50.0;

bool ValidAxis(int axis) { return axis == kAxis1X || axis == kAxis1Y || axis == kAxis2X || axis == kAxis2Y; }

// A scale that a division can use: a calibrated span, positive and finite.
bool UsableScale(float scale) { return std::isfinite(scale) && scale > 0.0f; }

// A value computed in floating point, truncated toward zero to a 16-bit
// integer (held at the ends of the range).
std::int16_t Truncate16(double v) {
  if (v >= 32767.0) return 32767;
  if (v <= -32768.0) return -32768;
  return static_cast<std::int16_t>(v);
}

void PutWord(unsigned char*& p, std::uint16_t v) {
  *p++ = static_cast<unsigned char>(v & 0xFF);
  *p++ = static_cast<unsigned char>(v >> 8);
}

std::uint16_t GetWord(const unsigned char*& p) {
  const auto v = static_cast<std::uint16_t>(p[0] | (p[1] << 8));
  p += 2;
  return v;
}

}  // namespace

Joystick::Joystick() {
  for (int i = 0; i < kAxisSlots; ++i) {
    Min[i] = 32000;
    Max[i] = -32000;
    DeadZone[i] = 5;
    Range[i] = 50;
    Scale[i] = 1.0f;
  }
}

std::uint16_t Joystick::Detect() {
  Present = 0;
  for (int axis : kAxisBits) Reading[axis] = 0;
  pc::outp(kGamePort, 0);
  pc::disable();
  for (int i = 0; i < kJoystickSamples; ++i) {
    const std::uint8_t s = pc::inp(kGamePort);
    for (int axis : kAxisBits)
      if (s & axis) ++Reading[axis];
  }
  pc::enable();
  for (int axis : kAxisBits)
    if (Reading[axis] < kJoystickSamples) Present = static_cast<std::uint16_t>(Present | axis);
  return Present;
}

std::uint16_t Joystick::Probe() {
  std::uint16_t fell = 0;
  if (Probing) {
    const std::uint8_t s = pc::inp(kGamePort);
    for (int axis : kAxisBits)
      if (!(s & axis)) fell = static_cast<std::uint16_t>(fell | axis);
  }
  pc::outp(kGamePort, 0);
  Probing = true;
  return fell;
}

std::uint16_t Joystick::Read(int axis) {
  std::uint8_t s = pc::inp(kGamePort);
  if (ValidAxis(axis)) {
    Reading[axis] = 0;
    pc::outp(kGamePort, 0);
    pc::disable();
    int samples = 0;
    do {
      s = pc::inp(kGamePort);
      if (s & axis) ++Reading[axis];
      ++samples;
    } while ((s & Present) && samples < kJoystickSamples);
    pc::enable();
  }
  Buttons = static_cast<std::uint16_t>(~s & kAnyButton);
  return Buttons;
}

std::int16_t Joystick::Value(int axis) {
  Read(axis);
  if (!ValidAxis(axis)) return 0;
  // An axis without a usable calibration (a scale of 0, below 0 or not a
  // number) stays centred until it is calibrated again.
  if (!UsableScale(Scale[axis])) return 0;
  const int d = pc::WrapToInt16(Reading[axis] - Min[axis]);
  const std::int16_t v = Truncate16(static_cast<double>(d) / static_cast<double>(Scale[axis]) - Range[axis]);
  return (v > DeadZone[axis] || v < -DeadZone[axis]) ? v : std::int16_t{0};
}

int Joystick::Button(std::uint16_t mask) {
  Read(0);
  return (Buttons & mask) ? 1 : 0;
}

void Joystick::Calibrate(int stick, CalibrateCallback callback) {
  const int axisX = stick == 2 ? kAxis2X : kAxis1X;
  const int axisY = stick == 2 ? kAxis2Y : kAxis1Y;
  const bool haveX = (Present & axisX) != 0;
  const bool haveY = (Present & axisY) != 0;
  if (!haveX && !haveY) return;
  std::int16_t x = 0;
  std::int16_t y = 0;
  double sx = Scale[axisX];
  double sy = Scale[axisY];
  auto follow = [this](int axis, double& scale, std::int16_t& position) {
    Read(axis);
    if (Reading[axis] > Max[axis]) Max[axis] = Reading[axis];
    if (Reading[axis] < Min[axis]) Min[axis] = Reading[axis];
    scale = (Max[axis] - Min[axis]) / 100.0;
    if (scale != 0) position = Truncate16((Reading[axis] - Min[axis]) / scale - kCalibratedSpan);
  };
  do {
    if (haveX) follow(axisX, sx, x);
    if (haveY) follow(axisY, sy, y);
    if (callback) callback(x, y);
    // The window closed: the program ends, the stick as it was.
    if (pc::CloseRequested()) return;
  } while (!(Buttons & kAnyButton));
  Centre[axisX] = Reading[axisX];
  Centre[axisY] = Reading[axisY];
  // An axis of the pair that is not present keeps its scale.
  if (haveX) Scale[axisX] = static_cast<float>(sx);
  if (haveY) Scale[axisY] = static_cast<float>(sy);
}

int Joystick::SaveCalibration(const char* name) {
  unsigned char bytes[kCalibrationBytes];
  unsigned char* p = bytes;
  for (const std::int16_t* table : {Min, Max, Centre, Reading, DeadZone, Range})
    for (int i = 0; i < kAxisSlots; ++i) PutWord(p, static_cast<std::uint16_t>(table[i]));
  for (float scale : Scale) {
    std::uint32_t bits = 0;
    static_assert(sizeof bits == sizeof scale);
    std::memcpy(&bits, &scale, sizeof bits);
    PutWord(p, static_cast<std::uint16_t>(bits & 0xFFFF));
    PutWord(p, static_cast<std::uint16_t>(bits >> 16));
  }
  PutWord(p, Buttons);
  PutWord(p, Present);

  // The new record goes beside the old one and replaces it only when all
  // of it is written, so a failed save never leaves half a file.
  pc::OutputFile out;
  SaveFailed = !out.open(pc::HostPath(name, pc::FileUse::Replace), pc::OutputFile::Mode::Replace, nullptr) ||
               std::fwrite(bytes, 1, sizeof bytes, out.stream()) != sizeof bytes || !out.commit(nullptr);
  return SaveFailed ? 0 : 1;
}

int Joystick::LoadCalibration(const char* name) {
  std::string file;
  const pc::FileReadStatus status = pc::ReadWholeFile(pc::HostPath(name), kMaxCalibrationBytes, file);
  if (status == pc::FileReadStatus::CannotOpen) return 0;
  if (status != pc::FileReadStatus::Ok) {
    // Taken as no calibration: the sticks are calibrated again.
    std::fprintf(stderr, "%s: %s\n", pc::Printable(name).c_str(),
                 pc::FileReadProblem(status, kMaxCalibrationBytes, "a calibration file").c_str());
    return 0;
  }
  unsigned char bytes[kCalibrationBytes] = {};
  const std::size_t got = std::min(file.size(), sizeof bytes);
  std::memcpy(bytes, file.data(), got);

  // Read as far as the file goes; the fields past its end keep their
  // values, except the scales: an axis whose scale the file does not hold
  // has no calibration and reads 0 until it is calibrated again.
  const unsigned char* p = bytes;
  std::size_t at = 0;
  auto word = [&](std::int16_t& field) {
    if (at + 2 <= got)
      field = static_cast<std::int16_t>(GetWord(p));
    else
      p += 2;
    at += 2;
  };
  for (std::int16_t* table : {Min, Max, Centre, Reading, DeadZone, Range})
    for (int i = 0; i < kAxisSlots; ++i) word(table[i]);
  for (float& scale : Scale) {
    if (at + 4 <= got) {
      const std::uint32_t bits = GetWord(p) | (static_cast<std::uint32_t>(GetWord(p)) << 16);
      std::memcpy(&scale, &bits, sizeof scale);
    } else {
      p += 4;
      scale = 0.0f;
    }
    at += 4;
  }
  std::int16_t buttons = static_cast<std::int16_t>(Buttons);
  std::int16_t present = static_cast<std::int16_t>(Present);
  word(buttons);
  word(present);
  Buttons = static_cast<std::uint16_t>(buttons);
  Present = static_cast<std::uint16_t>(present);
  return 1;
}
