#include "shell/SimState.h"

std::int32_t frameTime = 50000;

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
Matrix ViewMatrix;
Matrix CameraTranslation;
Matrix CameraRotation;
double ZoomFactor = -2.0;

WorldPosition airplaneWorld;
double airspeed = 0;

std::uint8_t SkyPicture[kSkyPictureSize] = {};
std::uint8_t Backdrop[kBackdropSize] = {};

std::uint16_t controlMode = 0;
std::uint16_t soundChoice = 0;
std::uint16_t joystickOptions = 0;
std::uint16_t joystickAxes = 0;
