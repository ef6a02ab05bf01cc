#pragma once
// What decides a flight at its start besides the command line: the wind,
// and the setup and the calibration the simulator finds in its folder. A
// recording of the flight keeps them, so that its replay flies the same.
#include "input/Joystick.h"
#include "setup/SetupConfig.h"

// The environment variable of the wind: "speed[,direction[,gusts[,thermals]]]".
inline constexpr const char* kWindVariable = "SKYRIG_WIND";

// The environment variable of the transmitter's receiver offset: the PIT
// counts of a centred stick, the number TEST finds (its ADJUSTVALUE, with or
// without the minus sign).
inline constexpr const char* kRadioOffsetVariable = "SKYRIG_RX_OFFSET";

inline constexpr const char* kSimulatorStartVariables[] = {kWindVariable, kRadioOffsetVariable, nullptr};

// What --help says of the simulator's own options and settings.
inline constexpr const char* kSimulatorOwnOptions =
    "-? shows the simulator's own options.\n"
    "\n"
    "Settings read at the start from the environment:\n"
    "  SKYRIG_WIND=speed[,direction[,gusts[,thermals]]]\n"
    "                                         the wind: m/s 0 to 25, the degrees it\n"
    "                                         blows from, gusts and thermals 0 to 3\n"
    "                                         (none)\n"
    "  SKYRIG_RX_OFFSET=COUNTS                the transmitter's centre, as TEST finds\n"
    "                                         it: its ADJUSTVALUE (3600)";
inline constexpr const char* kSimulatorStartFiles[] = {kSetupFileName, kCalibrationFile, nullptr};
