// The update routines of the two 3D objects: the airplane, which finds its
// ground contact, takes the pilot's controls, runs one flight step and is
// placed from the flight state (with touchdown, crash and restart), and its
// shadow, which follows it on the ground.
#pragma once

#include <cstdint>
#include <string>

#include "engine3d/Matrix.h"
#include "engine3d/Object.h"
#include "flight/GroundRoll.h"

// What the airplane's update keeps from one pass to the next, as at program
// start.
struct AirplaneUpdateState {
  // Ground-contact extent of the latest update: the smallest (<= 0) and the
  // largest (>= 0) model-space z, in whole model units, of the vertices that
  // touch the ground.
  std::int16_t contactMin = 0;
  std::int16_t contactMax = 0;
  // 1 when the latest update found contact; 1 at program start.
  std::int16_t onGround = 1;
  // Updates of touchdown sound still to play.
  std::int16_t bumpCount = 0;
  // The placement the airplane hands to its shadow; all zero until the
  // first update. Beyond a Fixed's reach shadowFar is set and
  // shadowFarPosition holds the position (row 3 of shadowMatrix the nearest
  // Fixed to it).
  Matrix shadowMatrix = {{Vector(0, 0, 0, 0), Vector(0, 0, 0, 0), Vector(0, 0, 0, 0), Vector(0, 0, 0, 0)}};
  bool shadowFar = false;
  WideVector shadowFarPosition;
  // The flight model's file (the .FM beside the model), named when its
  // values drive a flight out of range; and whether that has been said in
  // this run.
  std::string flightModelFile;
  std::int16_t outOfRangeReported = 0;
  // The wheels in wind.
  GroundRoll groundRoll;
};
extern AirplaneUpdateState airplaneUpdate;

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
// airplaneUpdate as at program start.
void ResetAirplaneUpdate();
