#include "shell/Controls.h"

#include <algorithm>
#include <cstdio>

#include "flight/FlightState.h"
#include "input/Joystick.h"
#include "input/Mouse.h"
#include "input/RcRadio.h"
#include "platform/dos/Conio.h"
#include "shell/FlightStatePrint.h"
#include "shell/SimState.h"
#include "video/Palette.h"
#include "video/Screen.h"

namespace {

constexpr int kHudPasses = 10;

std::int16_t Add16(std::int16_t value, int step) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(value + step));
}

void ShowHud(const char* format, double value) {
  std::snprintf(hudText, sizeof hudText, format, value);
  hudFrames = kHudPasses;
}

void ShowEyeHeight() {
  std::snprintf(hudText, sizeof hudText, "Ypos %d", static_cast<int>(EyePosition.y >> 16));
  hudFrames = kHudPasses;
}

void ApplyExtendedKey(int scan) {
  switch (scan) {
    case kScanF1: ControlThrottle = 0; break;
    case kScanF2: ControlThrottle = Add16(ControlThrottle, -5); break;
    case kScanF3: ControlThrottle = Add16(ControlThrottle, 5); break;
    case kScanF4: ControlThrottle = 100; break;
    case kScanUp: ControlElevator = Add16(ControlElevator, 10); break;
    case kScanDown: ControlElevator = Add16(ControlElevator, -10); break;
    case kScanLeft: ControlAileron = Add16(ControlAileron, -10); break;
    case kScanRight: ControlAileron = Add16(ControlAileron, 10); break;
    case kScanCentre:
      ControlAileron = 0;
      ControlElevator = 0;
      ControlRudder = 0;
      break;
    case kScanEnd: ControlRudder = Add16(ControlRudder, 10); break;
    case kScanPgDn: ControlRudder = Add16(ControlRudder, -10); break;
    default: break;
  }
}

// 16-bit signed division, truncating toward zero, and its negation.
std::int16_t Div16(int value, int divisor) { return static_cast<std::int16_t>(value / divisor); }

void ReadRadio() {
  ControlAileron = Div16(TheRcRadio.Value(kFunctionAileron), 16);
  ControlElevator = Div16(-TheRcRadio.Value(kFunctionElevator), 16);
  ControlThrottle = static_cast<std::int16_t>(Div16(-TheRcRadio.Value(kFunctionThrottle), 16) + 50);
  ControlRudder = Div16(-TheRcRadio.Value(kFunctionRudder), 16);
}

// The flight state on the text screen for as long as a button is held; the
// next passes rebuild the picture.
void FlightStatePrintout() {
  TheScreen.SetTextMode();
  PrintFlightState(flightState);
  while (TheJoystick.Button(kAnyButton)) {
  }
  TheScreen.SetGraphMode();
  ThePalette.WriteDac();
  TheScreen.Clear(0);
  TheScreen.ShowWindow();
}

std::int16_t Negate16(std::int16_t v) { return static_cast<std::int16_t>(-v); }

void ReadJoystick() {
  Joystick& j = TheJoystick;
  if (joystickOptions & kJoystickPitchRoll) {
    if (joystickAxes & kAxis1X) ControlAileron = j.Value(kAxis1X);
    if (joystickAxes & kAxis1Y) ControlElevator = Negate16(j.Value(kAxis1Y));
    if (j.Button(kButton1)) restartRequest = 1;
  }
  if ((joystickOptions & kJoystickRudder) && (joystickAxes & kAxis2X)) ControlRudder = Negate16(j.Value(kAxis2X));
  if ((joystickOptions & kJoystickThrottle) && (joystickAxes & kAxis2Y))
    ControlThrottle = static_cast<std::int16_t>(50 - j.Value(kAxis2Y));
  if (j.Button(kButton2)) FlightStatePrintout();
}

// The stick follows the mouse's speed: the mickeys since the last pass.
void ReadMouse() {
  TheMouse.ReadMotion();
  ControlElevator = std::clamp<std::int16_t>(Div16(-TheMouse.MotionY, 2), -50, 50);
  ControlAileron = std::clamp<std::int16_t>(Div16(TheMouse.MotionX, 4), -50, 50);
}

}  // namespace

void ApplyKey(int character, int scan) {
  if (character == 0) {
    ApplyExtendedKey(scan);
    return;
  }
  switch (character) {
    case kKeyEsc: quit = 1; break;
    case 'd': ControlThrottle = Add16(ControlThrottle, 5); break;
    case 'e':
      if (ControlThrottle >= 5) ControlThrottle = Add16(ControlThrottle, -5);
      break;
    case ',': ControlRudder = Add16(ControlRudder, 10); break;
    case '.': ControlRudder = Add16(ControlRudder, -10); break;
    case 'x': ControlRudder = Add16(ControlRudder, 10); break;
    case 'z': ControlRudder = Add16(ControlRudder, -10); break;
    case 'h': showSticks = showSticks ? 0 : 1; break;
    case 'i': restartRequest = 1; break;
    case 'a': levelRequest = 1; break;
    case 's':
      instructorMode = instructorMode ? 0 : 1;
      if (instructorMode) {
        std::snprintf(hudText, sizeof hudText, "Instructor mode");
        hudFrames = kHudPasses;
      }
      break;
    case '-':
      if (ZoomFactor < -1.0) ZoomFactor += 0.5;
      ShowHud("Zoom %1.1f", ZoomFactor);
      break;
    case '+':
      if (ZoomFactor > -5.0) ZoomFactor -= 0.5;
      ShowHud("Zoom %1.1f", ZoomFactor);
      break;
    case 'Y':
      EyePosition.y = FixedAdd(EyePosition.y, kFixedOne);
      ShowEyeHeight();
      break;
    case 'y':
      EyePosition.y = FixedSub(EyePosition.y, kFixedOne);
      ShowEyeHeight();
      break;
    default: break;
  }
}

void ReadControls() {
  if (controlMode & kControlRadio) ReadRadio();
  if (controlMode & kControlJoystick) ReadJoystick();

  if (pc::kbhit()) {
    const int character = pc::getch();
    const int scan = character == 0 ? pc::getch() : 0;
    ApplyKey(character, scan);
  }
  ControlThrottle = std::clamp<std::int16_t>(ControlThrottle, 0, 100);

  if ((controlMode & kControlMouse) && TheMouse.Present) ReadMouse();
}

void DrawSticks() {
  Screen& s = TheScreen;
  s.Box(23, 9, 27, 42, 16, 1);
  s.Box(9, 48, 41, 53, 16, 1);
  s.Line(23, 25, 27, 25, 22);
  s.Line(25, 48, 25, 52, 22);
  s.Box(24, 10, 26, 41, 0, 1);
  s.Box(10, 49, 40, 52, 0, 1);
  const int a = std::clamp(ControlAileron / 3, -15, 15);
  const int e = std::clamp(static_cast<std::int16_t>(-ControlElevator) / 3, -15, 15);
  s.Line(24, 25 + e, 26, 25 + e, 31);
  s.Line(25 + a, 49, 25 + a, 51, 31);
}
