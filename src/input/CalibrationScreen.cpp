#include "input/CalibrationScreen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "input/Joystick.h"
#include "platform/dos/Conio.h"
#include "video/Image.h"
#include "video/Screen.h"
#include "video/Sprite.h"

CalibrationCursor calibrationCursor;

namespace {

constexpr const char* kArchive = "skyrig.res";
constexpr int kCursorSize = 16;
constexpr int kKeyColour = 255;
constexpr std::uint16_t kOptionPitchRoll = 0x01;
constexpr std::uint16_t kOptionStick2 = 0x02 | 0x04;

// The cursor while a calibration runs.
Sprite* cursor = nullptr;

// Copies up to rows x columns of a loaded picture into the graph buffer at
// (x, y). A picture that did not load draws nothing.
void PastePicture(const Image& picture, int x, int y, int columns, int rows) {
  const std::uint8_t* px = picture.Pixels();
  if (!px || picture.width <= 0 || picture.height <= 0) return;
  columns = std::min<int>(columns, picture.width);
  rows = std::min<int>(rows, picture.height);
  std::uint8_t* gb = screen.graphBuffer;
  for (int r = 0; r < rows; ++r)
    std::memcpy(gb + (y + r) * kSurfaceWidth + x, px + r * picture.width, static_cast<std::size_t>(columns));
}

void Pixel(int x, int y, std::uint8_t colour) { screen.graphBuffer[y * kSurfaceWidth + x] = colour; }

}  // namespace

void DrawTargetBox() {
  for (int y = 108; y <= 181; ++y)
    for (int x = 118; x <= 201; ++x) Pixel(x, y, 15);
  for (int x = 118; x <= 202; ++x) {
    Pixel(x, 108, 20);
    Pixel(x, 182, 12);
  }
  for (int x = 120; x <= 200; ++x) {
    Pixel(x, 110, 12);
    Pixel(x, 180, 20);
  }
  for (int y = 108; y <= 181; ++y) {
    Pixel(118, y, 20);
    Pixel(202, y, 12);
  }
  for (int y = 110; y <= 179; ++y) {
    Pixel(120, y, 12);
    Pixel(200, y, 20);
  }
}

void ShowStickPicture(int stick) {
  Image picture;
  picture.Load(kArchive, stick == 2 ? "jstick2" : "jstick1");
  PastePicture(picture, 110, 75, 100, 25);
  screen.ShowWindow();
}

void CursorCallback(std::int16_t x, std::int16_t y) {
  int cx = std::clamp(x + 160, kCursorMinX, kCursorMaxX);
  int cy = std::clamp(y + 140, kCursorMinY, kCursorMaxY);
  cx = std::clamp(cx, calibrationCursor.x - kCursorStep, calibrationCursor.x + kCursorStep);
  cy = std::clamp(cy, calibrationCursor.y - kCursorStep, calibrationCursor.y + kCursorStep);
  if (cursor) {
    cursor->Draw(cx - kCursorSize / 2, cy - kCursorSize / 2);
    cursor->Restore();
  }
  calibrationCursor.x = cx;
  calibrationCursor.y = cy;
}

void CalibrationScreen(int force, std::uint16_t joystickOptions, const std::uint8_t* skyPicture) {
  if (!force && joystick.LoadCalibration(kCalibrationFile)) return;

  std::memcpy(screen.graphBuffer, skyPicture, kSurfaceWidth * kSurfaceHeight);
  {
    Image help;
    help.Load(kArchive, "jstick");
    PastePicture(help, 72, 10, 176, 60);
  }
  // Without its picture the cursor is a sprite of nothing but key colour:
  // the calibration works, unseen.
  Image cursorPicture;
  cursorPicture.Load(kArchive, "jstick3");
  const bool whole =
      cursorPicture.Pixels() && cursorPicture.width >= kCursorSize && cursorPicture.height >= kCursorSize;
  cursor = new Sprite(kCursorSize, kCursorSize, kKeyColour, whole ? cursorPicture.Pixels() : nullptr,
                      screen.graphBuffer, screen.GetTarget());
  DrawTargetBox();
  screen.ShowWindow();

  // A record that no stick went through holds no calibration: kept, it
  // would be loaded as one at the next start with a stick.
  bool calibrated = false;
  if (joystickOptions & kOptionPitchRoll) {
    if (joystick.Detect() & kAxis1X) {
      ShowStickPicture(1);
      joystick.Calibrate(1, CursorCallback);
      calibrated = true;
    }
    // The press that ended the first calibration must not end the second.
    while (joystick.Button(kButton1) && !pc::CloseRequested()) {
    }
  }
  if (joystickOptions & kOptionStick2) {
    if (joystick.Detect() & kAxis2X) {
      ShowStickPicture(2);
      joystick.Calibrate(2, CursorCallback);
      calibrated = true;
    }
  }

  delete cursor;
  cursor = nullptr;
  // Closed before the end: what was not calibrated is not kept.
  if (pc::CloseRequested()) return;
  if (calibrated && !joystick.SaveCalibration(kCalibrationFile)) std::fprintf(stderr, "%s\n", kCalibrationNotSavedText);
}
