#include "shell/SimState.h"

#include <algorithm>
#include <iterator>

#include "flight/FlightParams.h"
#include "flight/FlightState.h"
#include "input/Joystick.h"
#include "setup/SetupConfig.h"
#include "shell/AirplaneUpdate.h"
#include "shell/FrameLoop.h"

std::int32_t frameTime = kStartFrameTime;

std::int16_t restartRequest = 0;
std::int16_t levelRequest = 0;
std::int16_t instructorMode = 0;

std::int16_t ControlAileron = 0;
std::int16_t ControlElevator = 0;
std::int16_t ControlRudder = 0;
std::int16_t ControlThrottle = 0;

std::int16_t quit = 0;
std::int16_t showSticks = 0;

char hudText[kHudTextLength + 1] = "";
std::int16_t hudFrames = 0;

Vector EyePosition(0, IntToFixed(300), 0);
Matrix CameraTranslation;
Matrix CameraRotation;

WorldPosition airplaneWorld;
double airspeed = 0;

std::uint8_t SkyPicture[kSkyPictureSize] = {};
std::uint8_t Backdrop[kBackdropSize] = {};

std::uint16_t controlMode = 0;
std::uint16_t soundChoice = 0;
std::uint16_t joystickOptions = 0;
std::uint16_t joystickAxes = 0;

void ResetSimState() {
  frameTime = kStartFrameTime;
  restartRequest = levelRequest = instructorMode = 0;
  ControlAileron = ControlElevator = ControlRudder = ControlThrottle = 0;
  quit = showSticks = 0;
  hudText[0] = '\0';
  hudFrames = 0;
  EyePosition = Vector(0, IntToFixed(300), 0);
  CameraTranslation = Matrix{};
  CameraRotation = Matrix{};
  airplaneWorld = WorldPosition{};
  airspeed = 0;
  std::fill(std::begin(SkyPicture), std::end(SkyPicture), std::uint8_t{0});
  std::fill(std::begin(Backdrop), std::end(Backdrop), std::uint8_t{0});
  controlMode = soundChoice = joystickOptions = joystickAxes = 0;
  setupConfig = DefaultSetup();
  TheJoystick.SaveFailed = false;

  frameLoop = FrameLoopState{};
  ResetAirplaneUpdate();
  flightState = FlightState{};
  flightParams = FlightParams{};
}
