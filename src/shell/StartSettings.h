#pragma once
// What decides a flight at its start besides the command line: the wind,
// and the setup and the calibration the simulator finds in its folder. A
// recording of the flight keeps them, so that its replay flies the same.
#include "input/Joystick.h"
#include "setup/SetupConfig.h"

// The environment variable of the wind: "speed[,direction[,gusts]]".
inline constexpr const char* kWindVariable = "SKYRIG_WIND";

inline constexpr const char* kSimulatorStartVariables[] = {kWindVariable, nullptr};
inline constexpr const char* kSimulatorStartFiles[] = {kSetupFileName, kCalibrationFile, nullptr};
