// The simulator's shared state: control values, requests, the view, the
// airplane as the camera sees it, the frame time, the backdrop pictures and
// the setup choices. All of it lives for the whole run; only the main
// program flow touches it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine3d/Fixed.h"
#include "engine3d/Matrix.h"
#include "engine3d/Vector.h"
#include "engine3d/View.h"  // ViewMatrix and ZoomFactor, the view the drawing reads
#include "setup/SetupConfig.h"

// Frame time in microseconds; the flight step is frameTime / 2 000 000 s.
extern std::int32_t frameTime;

// Requests raised by the key commands and the crash handling.
extern std::int16_t restartRequest;
extern std::int16_t levelRequest;    // one-shot auto-level
extern std::int16_t instructorMode;  // continuous auto-level

// The pilot's stick values (centre 0) and throttle (0 idle .. 100 full).
extern std::int16_t ControlAileron;
extern std::int16_t ControlElevator;
extern std::int16_t ControlRudder;
extern std::int16_t ControlThrottle;

extern std::int16_t quit;        // Esc: end after this pass
extern std::int16_t showSticks;  // draw the stick display

// Message shown at the top of the picture for hudFrames more passes.
constexpr std::size_t kHudTextLength = 40;
extern char hudText[kHudTextLength + 1];
extern std::int16_t hudFrames;

// The pilot's eye in world space, model units (250 per metre).
extern Vector EyePosition;
extern Matrix CameraTranslation;  // identity with row 3 = -EyePosition
extern Matrix CameraRotation;     // the camera's turn towards the airplane

// The airplane's world position in model units and its airspeed.
struct WorldPosition {
  double x = 0;
  double y = 0;
  double z = 0;
};
extern WorldPosition airplaneWorld;
extern double airspeed;

// The "sky" picture, 320 x 200 bytes row after row (row 0 at the horizon),
// and the composed backdrop of 75 rows of sky with mountains.
constexpr std::size_t kSkyPictureSize = 320 * 200;
constexpr std::size_t kBackdropSize = 320 * 75;
extern std::uint8_t SkyPicture[kSkyPictureSize];
extern std::uint8_t Backdrop[kBackdropSize];

// Choices taken from the setup for the run.
extern std::uint16_t controlMode;      // 1 keyboard, 2 joystick, 4 mouse, 8 RC radio
extern std::uint16_t soundChoice;      // 10h none, 20h FM chip, 40h PC speaker
extern std::uint16_t joystickOptions;  // 1 pitch/roll, 2 throttle, 4 rudder, 80h calibrate
extern std::uint16_t joystickAxes;     // axes found at start-up (bits 1, 2, 4, 8)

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

// Everything above, the frame loop's state, the airplane update's state, the
// flight state and parameters and the setup of the run back to their values
// at program start.
void ResetSimState();
