// One or two analogue joysticks on the game port (201h): four axes, read
// by firing the port's one-shots and counting the port reads while an
// axis bit stays high, and four buttons. Calibration turns a loop count
// into a stick position of about -50 .. +50 with a dead zone around the
// centre; joycal.cfg holds the record, 148 bytes, field by field.
#pragma once

#include <cstddef>
#include <cstdint>

// Axes by their bit on the game port; the arrays are indexed by that bit.
inline constexpr int kAxis1X = 1;
inline constexpr int kAxis1Y = 2;
inline constexpr int kAxis2X = 4;
inline constexpr int kAxis2Y = 8;
inline constexpr int kAxisSlots = 9;
// Buttons as Buttons holds them: stick 1 buttons 1, 2; stick 2 buttons 1, 2.
inline constexpr std::uint16_t kButton1 = 0x10;
inline constexpr std::uint16_t kButton2 = 0x20;
inline constexpr std::uint16_t kAnyButton = 0xF0;

inline constexpr int kJoystickSamples = 10000;  // port reads before an axis counts as absent
inline constexpr int kCalibrationBytes = 148;
inline constexpr std::size_t kMaxCalibrationBytes = 4096;  // the largest joycal.cfg read
inline constexpr const char* kCalibrationFile = "joycal.cfg";

using CalibrateCallback = void (*)(std::int16_t x, std::int16_t y);

class Joystick {
 public:
  Joystick();

  // Fires the one-shots and counts 10000 port reads: the axes whose bit
  // fell before the end are present. Returns (and keeps) their mask.
  std::uint16_t Detect();
  // Times the axis (1, 2, 4 or 8; 0 reads only the buttons) and returns the
  // pressed buttons.
  std::uint16_t Read(int axis);
  // The calibrated position of the axis.
  std::int16_t Value(int axis);
  // For a stick not there at the start: one port read and one firing of
  // the one-shots a call, so that a stick plugged in later is found. The
  // axes whose bit fell since the previous call's firing are there now.
  std::uint16_t Probe();
  // 1 if any button of mask is pressed now.
  int Button(std::uint16_t mask);
  // Follows stick 1 (axes 1, 2) or 2 (axes 4, 8) until a button is pressed,
  // widening the seen range; callback, when given, gets the position.
  void Calibrate(int stick, CalibrateCallback callback);

  // 1 on success, 0 when the file cannot be opened (or written); the file
  // is replaced only by a complete one. SaveFailed says whether the last
  // save of this run failed.
  int SaveCalibration(const char* name);
  // 1 on success, 0 when the file is not there; also 0, said on standard
  // error ("joycal.cfg: is not a regular file"), when it is there but is
  // not a regular file (it is not waited on) or is larger than
  // kMaxCalibrationBytes. The calibration then stays as it was.
  int LoadCalibration(const char* name);

  std::int16_t Min[kAxisSlots];
  std::int16_t Max[kAxisSlots];
  std::int16_t Centre[kAxisSlots] = {};
  std::int16_t Reading[kAxisSlots] = {};
  std::int16_t DeadZone[kAxisSlots];
  std::int16_t Range[kAxisSlots];
  float Scale[kAxisSlots];
  std::uint16_t Buttons = 0;
  std::uint16_t Present = 0;
  // The last save of the calibration failed (the run then ends with
  // status 1); not part of the file.
  bool SaveFailed = false;
  // Probe has fired the one-shots; not part of the file.
  bool Probing = false;
};

extern Joystick joystick;
