// Wind: the air mass moves over the field. The flight model computes the
// airplane's motion relative to the air; in the air its track over the
// ground adds the wind, on the ground the wheels hold it and it feels the
// wind along its heading as airspeed. Gusts wander smoothly around the set
// wind from a seeded random stream, the same in every run.
#pragma once

#include <cstdint>
#include <string>

#include "flight/FlightState.h"

// The wind as the pilot sets it: speed in m/s, the direction it blows from
// in degrees (0 north, 90 east) and the gust level 0 .. 3.
struct WindSetting {
  double speed = 0;
  double direction = 0;
  int gusts = 0;
};

inline constexpr double kMaxWindSpeed = 25.0;
inline constexpr int kMaxGustLevel = 3;

// Reads "speed[,direction[,gusts]]"; spaces around the numbers are allowed.
// Returns false, leaving `out` alone, when the text is not of that form or
// a value is out of range (speed 0 .. 25, gusts 0 .. 3).
bool ParseWind(const char* text, WindSetting& out);

// The keys' steps: speed 0, 2, 4, 6, 8 and back to 0 (from a speed between
// the steps, the next step above it); direction 45 degrees on, clockwise;
// gust level 0 .. 3 and back to 0.
double NextWindSpeed(double speed);
double NextWindDirection(double direction);
int NextGustLevel(int gusts);

// The compass point nearest to a direction: "N", "NE", "E", "SE", "S",
// "SW", "W" or "NW".
const char* CompassPoint(double direction);

// The message line's texts: "Wind 4 m/s from W", "Gusts 2".
std::string WindMessage(const WindSetting& wind);
std::string GustMessage(const WindSetting& wind);

// The gusts' random stream: a fixed seed, so every run, and every flight
// after a restart, meets the same gusts at the same moments.
inline constexpr std::uint64_t kGustSeed = 0x5A17C0FFEE15BEEFull;

// The wind of the run and what the airplane's update keeps of it between
// steps.
struct Wind {
  WindSetting setting;
  // The gusts: two smoothing stages per axis (north, east), m/s.
  std::uint64_t random = kGustSeed;
  double gustStage[2][2] = {};
  // The gust of the previous step in the air: a change of it changes the
  // airspeed, as the airplane's inertia carries it on over the ground.
  double lastGust[2] = {};
  bool lastGustValid = false;
  // The speed over the ground along the heading while on the wheels, m/s.
  double groundSpeed = 0;
  bool groundSpeedValid = false;
};

// Calm: no wind and no gusts. A calm step leaves the flight exactly as the
// flight model makes it; the airplane's update then calls none of the
// routines below.
inline bool WindCalm(const Wind& wind) { return wind.setting.speed == 0 && wind.setting.gusts == 0; }

// A new flight: the ground speed and the gusts start again (the setting
// stays).
void RestartWind(Wind& wind);

// What one step in wind needs to remember from before the flight step.
struct WindStep {
  double north = 0;  // the wind of this step, m/s towards north
  double east = 0;   // and towards east
  bool onGround = false;
  double usedAirspeed = 0;  // on the ground: the airspeed the step flies with
  float posNorth = 0, posEast = 0;
  double headingNorth = 0, headingEast = 0;
};

// Before the flight step of dt seconds: moves the gusts on, and sets the
// airspeed the step starts from (on the ground from the ground speed and
// the wind along the heading; in the air changed by the change of the
// gust).
WindStep WindBeforeStep(Wind& wind, FlightState& flight, bool onGround, double dt);

// After the flight step: in the air the wind carries the airplane, on the
// ground the wheels move it at its ground speed along its path and the
// ground speed takes the step's acceleration.
void WindAfterStep(Wind& wind, const WindStep& step, FlightState& flight, double dt);

// The wind of this moment, set wind plus gust, m/s towards north and east.
void CurrentWind(const Wind& wind, double& north, double& east);
