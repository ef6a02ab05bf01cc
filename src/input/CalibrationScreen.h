// The joystick calibration screen: the calibration comes from joycal.cfg,
// or from a graphics screen on which the pilot moves each stick to its
// limits and presses a button with it centred; it is then saved. All words
// on the screen are in the pictures of the resource archive.
#pragma once

#include <cstdint>

// The target box and the range of the cursor's centre inside it.
inline constexpr int kCursorMinX = 128;
inline constexpr int kCursorMaxX = 192;
inline constexpr int kCursorMinY = 118;
inline constexpr int kCursorMaxY = 172;
inline constexpr int kCursorStep = 4;

// What a calibration that could not be saved says on standard error (the
// screen has no words of its own); the run then ends with status 1.
inline constexpr const char* kCalibrationNotSavedText = "Calibration not saved: joycal.cfg could not be written.";

// The last cursor centre; kept from one calibration to the next.
struct CalibrationCursor {
  int x = 160;
  int y = 140;
};
extern CalibrationCursor calibrationCursor;

// Loads joycal.cfg unless force is nonzero; otherwise (or when it cannot be
// loaded) calibrates the sticks that the joystick options (1 stick 1 for
// pitch and roll, 2 and 4 stick 2 for throttle or rudder) use, over the
// sky picture (320 x 200 bytes), and saves the calibration. With no stick
// of those found nothing is calibrated and nothing saved: joycal.cfg stays
// as it was, or absent.
void CalibrationScreen(int force, std::uint16_t joystickOptions, const std::uint8_t* skyPicture);
// The callback of the calibration: moves the cursor towards the stick's
// position, at most four pixels a call.
void CursorCallback(std::int16_t x, std::int16_t y);
// The picture that names stick 1 or 2, onto the display.
void ShowStickPicture(int stick);
// The framed target field into the graph buffer.
void DrawTargetBox();
