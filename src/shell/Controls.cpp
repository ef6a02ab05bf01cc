/*
 * Turns the radio, stick, keyboard and mouse into the four values in sim.controls, which
 * UpdateAirplane hands to the flight model later in the same pass. ReadControls takes the sources
 * in a fixed order, and a later one overwrites what an earlier one set. Key commands also change
 * the requests, wind and camera settings in sim, and many leave a message in sim.hud.text, where a
 * newer one replaces it. The stick gauges go into the graph buffer before it is shown, the wind
 * text onto the display afterwards.
 */
#include "shell/Controls.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "flight/FlightState.h"
#include "flight/Wind.h"
#include "input/CalibrationScreen.h"
#include "input/Joystick.h"
#include "input/Mouse.h"
#include "input/RcRadio.h"
#include "platform/dos/Conio.h"
#include "platform/dos/Truncate.h"
#include "shell/FatalError.h"
#include "shell/FlightStatePrint.h"
#include "shell/FrameLoop.h"
#include "shell/SimState.h"
#include "shell/Startup.h"
#include "video/Palette.h"
#include "video/Screen.h"

namespace {

constexpr int kHudPasses = 10;

// A sum beyond 16 bits wraps round: 32760 + 10 gives -32766.
std::int16_t Add16(std::int16_t value, int step) { return pc::WrapToInt16(value + step); }

// A new message: up for its passes, and held until it has been read.
void StartMessage() {
  // ShowHudMessage drops a message only when its passes are used up and its time has run out, so
  // both counts start afresh.
  sim.hud.frames = kHudPasses;
  sim.hud.shownMicros = 0;
}

void ShowHud(const char* format, double value) {
  std::snprintf(sim.hud.text, sizeof sim.hud.text, format, value);
  StartMessage();
}

void ShowEyeHeight() {
  std::snprintf(sim.hud.text, sizeof sim.hud.text, "Ypos %d", static_cast<int>(sim.camera.eye.y >> 16));
  StartMessage();
}

// The text is passed through %s, so a percent sign in it is printed as it stands.
void ShowText(const std::string& text) {
  std::snprintf(sim.hud.text, sizeof sim.hud.text, "%s", text.c_str());
  StartMessage();
}

// The zoom the keys set: the view's own, or the automatic zoom's base.
double& ZoomSetting() { return sim.camera.autoZoom ? sim.camera.pilotZoom : viewState.zoom; }

// 'v': the automatic zoom on, from the zoom the keys had set, or off, back
// to that zoom.
void ToggleAutoZoom() {
  if (sim.camera.autoZoom) {
    sim.camera.autoZoom = 0;
    viewState.zoom = sim.camera.pilotZoom;
    ShowText("Auto zoom off");
  } else {
    sim.camera.autoZoom = 1;
    // Saved before AimCamera overwrites viewState.zoom with the computed zoom; the + and - keys
    // then change this base through ZoomSetting.
    sim.camera.pilotZoom = viewState.zoom;
    ShowText("Auto zoom on");
  }
}

void ApplyExtendedKey(int scan) {
  switch (scan) {
    case kScanF1: sim.controls.throttle = 0; break;
    case kScanF2: sim.controls.throttle = Add16(sim.controls.throttle, -5); break;
    // The step may pass the end, as 98 + 5 = 103; ReadControls brings it back to 100 in the same
    // pass.
    case kScanF3: sim.controls.throttle = Add16(sim.controls.throttle, 5); break;
    case kScanF4: sim.controls.throttle = 100; break;
    case kScanUp: sim.controls.elevator = Add16(sim.controls.elevator, 10); break;
    case kScanDown: sim.controls.elevator = Add16(sim.controls.elevator, -10); break;
    case kScanLeft: sim.controls.aileron = Add16(sim.controls.aileron, -10); break;
    case kScanRight: sim.controls.aileron = Add16(sim.controls.aileron, 10); break;
    case kScanCentre:
      sim.controls.aileron = 0;
      sim.controls.elevator = 0;
      sim.controls.rudder = 0;
      break;
    case kScanEnd: sim.controls.rudder = Add16(sim.controls.rudder, 10); break;
    case kScanPgDn: sim.controls.rudder = Add16(sim.controls.rudder, -10); break;
    default: break;
  }
}

// 16-bit signed division, truncating toward zero, and its negation.
std::int16_t Div16(int value, int divisor) { return static_cast<std::int16_t>(value / divisor); }

void ReadRadio() {
  sim.controls.aileron = Div16(rcRadio.Value(kFunctionAileron), 16);
  sim.controls.elevator = Div16(-rcRadio.Value(kFunctionElevator), 16);
  // A reading of 0 is half throttle: -800 gives 50 + 50 = 100, and 800 gives -50 + 50 = 0.
  sim.controls.throttle = static_cast<std::int16_t>(Div16(-rcRadio.Value(kFunctionThrottle), 16) + 50);
  sim.controls.rudder = Div16(-rcRadio.Value(kFunctionRudder), 16);
}

// The flight state on the text screen for as long as a button is held; the
// next passes rebuild the picture.
void FlightStatePrintout() {
  screen.SetTextMode();
  PrintFlightState(flightState);
  // The whole pass waits here until the button is released.
  while (joystick.Button(kAnyButton)) {
  }
  screen.SetGraphMode();
  // A VGA mode set loads the default colours, so the palette has to be written again after it.
  palette.WriteDac();
  screen.Clear(0);
  screen.ShowWindow();
}

std::int16_t Negate16(std::int16_t v) { return static_cast<std::int16_t>(-v); }

// A stick plugged in during the flight, none having been there at the
// start: it is calibrated as at the start (the calibration screen, or the
// saved calibration), and the flight goes on with it.
void TakeLateStick() {
  // A result other than 0 also ends the probing that ReadJoystick does on each pass.
  sim.choices.joystickAxes = joystick.Detect();
  CalibrationScreen(sim.choices.joystickOptions & kJoystickCalibration, sim.choices.joystickOptions, sim.pictures.sky);
  // RunFrameLoop tests quit after the pass, so the steps below still run.
  if (pc::CloseRequested()) sim.requests.quit = 1;
  screen.Clear(0);
  screen.ShowWindow();
  palette.WriteDac();
  screen.SetWindow(0, 8, 320, 200);
  PrintTitle();
}

void ReadJoystick() {
  Joystick& j = joystick;
  if (sim.choices.joystickAxes == 0 && joystick.Probe() != 0) TakeLateStick();
  // A control is read only when both its option and its axis are present; otherwise it keeps its
  // value and the keys can go on stepping it.
  if (sim.choices.joystickOptions & kJoystickPitchRoll) {
    if (sim.choices.joystickAxes & kAxis1X) sim.controls.aileron = j.Value(kAxis1X);
    if (sim.choices.joystickAxes & kAxis1Y) sim.controls.elevator = Negate16(j.Value(kAxis1Y));
    if (j.Button(kButton1)) sim.requests.restart = 1;
  }
  if ((sim.choices.joystickOptions & kJoystickRudder) && (sim.choices.joystickAxes & kAxis2X))
    sim.controls.rudder = Negate16(j.Value(kAxis2X));
  // The stick's centre is half throttle: a reading of -50 gives 100, and 50 gives 0.
  if ((sim.choices.joystickOptions & kJoystickThrottle) && (sim.choices.joystickAxes & kAxis2Y))
    sim.controls.throttle = static_cast<std::int16_t>(50 - j.Value(kAxis2Y));
  if (j.Button(kButton2)) FlightStatePrintout();
}

// The stick follows the mouse's speed: the mickeys since the last pass.
void ReadMouse() {
  mouse.ReadMotion();
  // A MotionY of -60 gives elevator 30; -120 would give 60 and is held at 50. Without motion both
  // controls return to 0.
  sim.controls.elevator = std::clamp<std::int16_t>(Div16(-mouse.MotionY, 2), -50, 50);
  sim.controls.aileron = std::clamp<std::int16_t>(Div16(mouse.MotionX, 4), -50, 50);
}

}  // namespace

void ApplyKey(int character, int scan) {
  if (character == 0) {
    ApplyExtendedKey(scan);
    return;
  }
  switch (character) {
    case kKeyEsc: sim.requests.quit = 1; break;
    case 'd': sim.controls.throttle = Add16(sim.controls.throttle, 5); break;
    case 'e':
      // Below 5 the key does nothing: a throttle of 3 stays 3.
      if (sim.controls.throttle >= 5) sim.controls.throttle = Add16(sim.controls.throttle, -5);
      break;
    case ',': sim.controls.rudder = Add16(sim.controls.rudder, 10); break;
    case '.': sim.controls.rudder = Add16(sim.controls.rudder, -10); break;
    case 'x': sim.controls.rudder = Add16(sim.controls.rudder, 10); break;
    case 'z': sim.controls.rudder = Add16(sim.controls.rudder, -10); break;
    case 'h': sim.hud.showSticks = sim.hud.showSticks ? 0 : 1; break;
    // ResetView acts on this later in the pass, then Restart in the airplane's update clears it.
    case 'i': sim.requests.restart = 1; break;
    // One-shot: AutoLevel clears it near level flight, while the instructor flag stays set until
    // 's' is pressed again.
    case 'a': sim.requests.level = 1; break;
    case 's':
      sim.requests.instructor = sim.requests.instructor ? 0 : 1;
      if (sim.requests.instructor) ShowText("Instructor mode");
      break;
    case '-': {
      double& zoom = ZoomSetting();
      // Zooms are negative and the focal length is -zoom * 160 pixels, so adding widens the view:
      // from -2.0 to -1.5 it drops from 320 to 240.
      if (zoom < -1.0) zoom += 0.5;
      ShowHud("Zoom %1.1f", zoom);
      break;
    }
    case '+': {
      double& zoom = ZoomSetting();
      if (zoom > -5.0) zoom -= 0.5;
      ShowHud("Zoom %1.1f", zoom);
      break;
    }
    case 'v': ToggleAutoZoom(); break;
    case 'w':
      sim.wind.setting.speed = NextWindSpeed(sim.wind.setting.speed);
      ShowText(WindMessage(sim.wind.setting));
      break;
    case 'W':
      sim.wind.setting.direction = NextWindDirection(sim.wind.setting.direction);
      ShowText(WindMessage(sim.wind.setting));
      break;
    case 'g':
      sim.wind.setting.gusts = NextGustLevel(sim.wind.setting.gusts);
      ShowText(GustMessage(sim.wind.setting));
      break;
    case 't':
      sim.wind.setting.thermals = NextThermalLevel(sim.wind.setting.thermals);
      ShowText(ThermalMessage(sim.wind.setting));
      break;
    case 'Y':
      // This changes the stored eye height; ResetView copies it into the camera's translation.
      sim.camera.eye.y = FixedAdd(sim.camera.eye.y, kFixedOne);
      ShowEyeHeight();
      break;
    case 'y':
      sim.camera.eye.y = FixedSub(sim.camera.eye.y, kFixedOne);
      ShowEyeHeight();
      break;
    default: break;
  }
}

void ReadControls() {
  if (sim.choices.controlMode & kControlRadio) ReadRadio();
  if (sim.choices.controlMode & kControlJoystick) ReadJoystick();

  if (pc::kbhit()) {
    const int character = pc::getch();
    // An extended key arrives as 0 followed by its scan code. Both are taken in one pass, or the
    // scan code would be read as a character in the next.
    const int scan = character == 0 ? pc::getch() : 0;
    ApplyKey(character, scan);
  }
  sim.controls.throttle = std::clamp<std::int16_t>(sim.controls.throttle, 0, 100);

  // Coming last, the mouse replaces the aileron and elevator set by the radio, stick or key above.
  if ((sim.choices.controlMode & kControlMouse) && mouse.Present) ReadMouse();
}

void DrawSticks() {
  Screen& s = screen;
  s.Box(23, 9, 27, 42, 16, 1);
  s.Box(9, 48, 41, 53, 16, 1);
  // The centre marks are drawn before the black insides, which cover all but their ends on the
  // frame.
  s.Line(23, 25, 27, 25, 22);
  s.Line(25, 48, 25, 52, 22);
  s.Box(24, 10, 26, 41, 0, 1);
  s.Box(10, 49, 40, 52, 0, 1);
  // A third of the value, held to 15 either way, keeps the mark inside the gauge: aileron 50 gives
  // 16, held at 15, so column 40.
  const int a = std::clamp(sim.controls.aileron / 3, -15, 15);
  const int e = std::clamp(static_cast<std::int16_t>(-sim.controls.elevator) / 3, -15, 15);
  s.Line(24, 25 + e, 26, 25 + e, 31);
  s.Line(25 + a, 49, 25 + a, 51, 31);
}

void PrintWindBesideSticks() {
  const WindSetting& w = sim.wind.setting;
  if (WindCalm(sim.wind)) return;
  char line[24];
  // A whole speed is shown without decimals: 6.0 as "6 m/s", 2.5 as "2.5 m/s".
  if (w.speed == std::floor(w.speed))
    std::snprintf(line, sizeof line, "%d m/s", static_cast<int>(w.speed));
  else
    std::snprintf(line, sizeof line, "%.1f m/s", w.speed);
  PrintAt(7, 3, kHudColour, line);
  if (w.speed > 0) {
    std::snprintf(line, sizeof line, "from %s", CompassPoint(w.direction));
    PrintAt(7, 4, kHudColour, line);
  }
  if (w.gusts > 0) {
    std::snprintf(line, sizeof line, "gusts %d", w.gusts);
    // With no steady wind the direction line is left out, and the gusts move up into its row.
    PrintAt(7, w.speed > 0 ? 5 : 4, kHudColour, line);
  }
}
