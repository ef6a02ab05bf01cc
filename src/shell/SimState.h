// The simulator's shared state: control values, requests, the view, the
// airplane as the camera sees it, the frame time, the backdrop pictures, the
// setup choices and the wind. All of it lives for the whole run; only the main
// program flow touches it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine3d/Fixed.h"
#include "engine3d/Matrix.h"
#include "engine3d/Vector.h"
#include "engine3d/View.h"  // viewState, the view the drawing reads
#include "flight/Wind.h"
#include "setup/SetupConfig.h"

// The pilot's stick values (centre 0) and throttle (0 idle .. 100 full).
struct PilotControls {
  std::int16_t aileron = 0;
  std::int16_t elevator = 0;
  std::int16_t rudder = 0;
  std::int16_t throttle = 0;
};

// Requests raised by the key commands and the crash handling.
struct Requests {
  std::int16_t restart = 0;
  std::int16_t level = 0;       // one-shot auto-level
  std::int16_t instructor = 0;  // continuous auto-level
  std::int16_t quit = 0;        // Esc: end after this pass
};

// Message shown at the top of the picture for `frames` more passes and at
// least until it has been shown for kHudHoldMicros of frame time, and
// whether the stick display is drawn.
constexpr std::size_t kHudTextLength = 40;
constexpr std::int32_t kHudHoldMicros = 1500000;
struct Hud {
  char text[kHudTextLength + 1] = "";
  std::int16_t frames = 0;
  std::int32_t shownMicros = kHudHoldMicros;  // frame time it has been shown
  std::int16_t showSticks = 0;
};

// The pilot's eye in world space, model units (250 per metre), and the
// camera's matrices.
struct Camera {
  Vector eye{0, IntToFixed(300), 0};
  Matrix translation;         // identity with row 3 = -eye
  Matrix rotation;            // the camera's turn towards the airplane
  std::int16_t autoZoom = 0;  // 'v': the zoom follows the airplane's distance
  double pilotZoom = -2.0;    // the zoom keys' setting while autoZoom is on
};

// The airplane's world position in model units and its airspeed.
struct WorldPosition {
  double x = 0;
  double y = 0;
  double z = 0;
};
struct AirplaneSeen {
  WorldPosition world;
  double airspeed = 0;
};

// The "sky" picture, 320 x 200 bytes row after row (row 0 at the horizon),
// and the composed backdrop of 75 rows of sky with mountains.
constexpr std::size_t kSkyPictureSize = 320 * 200;
constexpr std::size_t kBackdropSize = 320 * 75;
struct Pictures {
  std::uint8_t sky[kSkyPictureSize] = {};
  std::uint8_t backdrop[kBackdropSize] = {};
};

// Choices taken from the setup for the run.
struct RunChoices {
  std::uint16_t controlMode = 0;      // 1 keyboard, 2 joystick, 4 mouse, 8 RC radio
  std::uint16_t soundChoice = 0;      // 10h none, 20h FM chip, 40h PC speaker
  std::uint16_t joystickOptions = 0;  // 1 pitch/roll, 2 throttle, 4 rudder, 80h calibrate
  std::uint16_t joystickAxes = 0;     // axes found at start-up (bits 1, 2, 4, 8)
};

// The frame time in microseconds until the frame loop has measured one.
inline constexpr std::int32_t kStartFrameTime = 50000;

// All of it, as at program start.
struct SimState {
  // Frame time in microseconds; the flight step is frameTime / 2 000 000 s.
  std::int32_t frameTime = kStartFrameTime;
  PilotControls controls;
  Requests requests;
  Hud hud;
  Camera camera;
  AirplaneSeen plane;
  Pictures pictures;
  RunChoices choices;
  Wind wind;  // calm unless set at start or by the keys
};
extern SimState sim;

// Values of controlMode, soundChoice and the bits of joystickOptions: the
// setup's item values, as the run holds them.
inline constexpr std::uint16_t kControlKeyboard = kModeKeyboard;
inline constexpr std::uint16_t kControlJoystick = kModeJoystick;
inline constexpr std::uint16_t kControlMouse = kModeMouse;
inline constexpr std::uint16_t kControlRadio = kModeRadio;
inline constexpr std::uint16_t kSoundNone = kChoiceSoundNone;
inline constexpr std::uint16_t kSoundFm = kChoiceSoundFm;
inline constexpr std::uint16_t kSoundSpeaker = kChoiceSoundSpeaker;
inline constexpr std::uint16_t kJoystickPitchRoll = kOptionPitchRoll;
inline constexpr std::uint16_t kJoystickThrottle = kOptionThrottle;
inline constexpr std::uint16_t kJoystickRudder = kOptionRudder;
inline constexpr std::uint16_t kJoystickCalibration = kJoystickCalibrate;
