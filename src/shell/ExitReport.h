// The farewell and the tour statistics printed after the flight.
#pragma once

#include <cstdint>
#include <cstdio>

// Prints the farewell and, when the run lasted more than 20 BIOS ticks, the
// average frame rate and the frame time (timed or calculated), and with
// timeDump the dump time of the last frame. Times are in microseconds.
void PrintExitReport(std::int32_t elapsedTicks, std::int32_t frames, std::int32_t frameTimeUs, std::int32_t dumpTimeUs,
                     bool useTimer, bool timeDump, std::FILE* out = stdout);
