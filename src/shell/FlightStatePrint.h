// The debug printout of the flight state.
#pragma once

#include <cstdio>

#include "flight/FlightState.h"

// Prints the free-memory figures and the state variables of fs, the angles
// in degrees.
void PrintFlightState(const FlightState& fs, std::FILE* out = stdout);
