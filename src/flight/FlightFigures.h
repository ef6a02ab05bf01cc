// What an airplane's flight model does in still air, measured by flying it
// with a steady hand: the elevator holds the nose at a chosen pitch
// attitude (an elevator stick unit for each degree off, and half a unit for
// each degree a second of pitch rate), the other controls centred. The
// figures are in the flight model's own metres and seconds, the airspeed
// bar's units.
#pragma once

#include "flight/FlightParams.h"
#include "flight/FlightState.h"

// A full stick throw in the units of the control values (the mouse's and
// the stick display's full throw).
inline constexpr double kFullStick = 50.0;

// The steady hand: the elevator that holds the nose at `attitude` degrees,
// from the pitch angle and rate of `state`.
double SteadyHandElevator(const FlightVars& state, double attitude);

struct FlightFigures {
  // The best glide at idle, of the nose attitudes from -30 to +10 degrees.
  double glideRatio = 0;     // distance flown per metre of height lost
  double sinkRate = 0;       // height lost per second in that glide, m/s
  double glideSpeed = 0;     // airspeed in that glide, m/s
  double glideAttitude = 0;  // the nose attitude held, degrees
  // The fastest steady flight at full throttle that does not sink.
  double topSpeed = 0;   // airspeed, m/s
  double climbRate = 0;  // height gained per second there, m/s
  // The fastest roll at full aileron, from the best glide.
  double rollRate = 0;  // degrees a second
};

// Flies params high above the ground, 140 steps of 1/140 s to the second as
// the simulator steps it at 70 frames a second; each attitude is held 60 s
// and measured over the last 20 s. Deterministic.
FlightFigures MeasureFlightFigures(const FlightParams& params);

// A glide at idle from `height` metres down to the ground at the best
// glide's attitude, from a level start at `speed` m/s.
struct GlideOut {
  double seconds = 0;
  double distance = 0;  // over the ground
};
GlideOut GlideFrom(const FlightParams& params, const FlightFigures& figures, double height, double speed);
