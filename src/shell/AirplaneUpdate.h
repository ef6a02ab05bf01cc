// The update routines of the two 3D objects: the airplane, which finds its
// ground contact, takes the pilot's controls, runs one flight step and is
// placed from the flight state (with touchdown, crash and restart), and its
// shadow, which follows it on the ground.
#pragma once

#include <cstdint>
#include <string>

#include "engine3d/Matrix.h"
#include "engine3d/Object.h"

// Ground-contact extent of the latest update: the smallest (<= 0) and the
// largest (>= 0) model-space z, in whole model units, of the vertices that
// touch the ground.
extern std::int16_t contactMin;
extern std::int16_t contactMax;
// 1 when the latest update found contact; 1 at program start.
extern std::int16_t onGround;
// Updates of touchdown sound still to play.
extern std::int16_t bumpCount;
// The placement the airplane hands to its shadow; all zero until the first
// update. Beyond a Fixed's reach shadowFar is set and shadowFarPosition
// holds the position (row 3 of shadowMatrix the nearest Fixed to it).
extern Matrix shadowMatrix;
extern bool shadowFar;
extern WideVector shadowFarPosition;

// The flight model's file (the .FM beside the model), named when its values
// drive a flight out of range; and whether that has been said in this run.
extern std::string flightModelFile;
extern std::int16_t outOfRangeReported;

// Touching means a world y below this (5.0).
inline constexpr Fixed kContactHeight = 0x50000;
// Radians to tenths of a degree.
inline constexpr double kRadToTenths = 572.9578;
// A sink rate beyond this at contact (m/s, downwards) is a crash.
inline constexpr double kCrashSinkRate = -10.0;

void UpdateAirplane(Object& airplane);
void UpdateShadow(Object& shadow);

// Gives the loaders these two routines for the objects they build.
void InstallObjectUpdates();
// The ground contact, the touchdown count, the shadow's placement and the
// out-of-range report as at program start.
void ResetAirplaneUpdate();
