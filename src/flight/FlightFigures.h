// What an airplane's flight model does in still air, measured by flying it:
// the steady glide at idle, the steady flight at full throttle and the roll
// at full aileron, each with the stick otherwise centred. The figures are
// in the flight model's own metres and seconds (the airspeed bar's units).
#pragma once

#include "flight/FlightParams.h"

// A full stick throw in the units of the control values (the mouse's and
// the stick display's full throw).
inline constexpr double kFullStick = 50.0;

struct FlightFigures {
  double glideSpeed = 0;   // airspeed in the glide at idle, m/s
  double sinkRate = 0;     // height lost per second in that glide, m/s
  double glideRatio = 0;   // distance flown per metre of height lost
  double topSpeed = 0;     // airspeed at full throttle, m/s
  double climbRate = 0;    // height gained per second at full throttle, m/s
  double rollRate = 0;     // the fastest roll at full aileron, degrees a second
};

// Flies params high above the ground, 70 steps of 1/140 s to the second as
// the simulator steps it: 60 s at idle (the glide is the mean of the last 30
// s), 60 s at full throttle (the mean of the last 20 s), then from the
// glide 2 s at full aileron. Deterministic.
FlightFigures MeasureFlightFigures(const FlightParams& params);

// The height lost and the distance flown in a glide at idle from `height`
// metres down to the ground, from a start at `speed` m/s, level.
struct GlideOut {
  double seconds = 0;
  double distance = 0;
};
GlideOut GlideFrom(const FlightParams& params, double height, double speed);
