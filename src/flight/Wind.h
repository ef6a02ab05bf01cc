// Wind: the air mass moves over the field. The flight model computes the
// airplane's motion relative to the air; in the air its track over the
// ground adds the air's motion, on the ground the wheels hold it and it
// feels the wind along its heading as airspeed. The air is the set wind,
// weaker near the ground, with turbulence (Turbulence.h) and thermals
// (Thermals.h) from a seeded random stream, the same in every run.
#pragma once

#include <cstdint>
#include <string>

#include "flight/FlightState.h"
#include "flight/Thermals.h"
#include "flight/Turbulence.h"

// The wind as the pilot sets it: speed in m/s at the reference height
// (10 m), the direction it blows from in degrees (0 north, 90 east), the
// gust level 0 .. 3 and the thermal level 0 .. 3.
struct WindSetting {
  double speed = 0;
  double direction = 0;
  int gusts = 0;
  int thermals = 0;
};

inline constexpr double kMaxWindSpeed = 25.0;
inline constexpr int kMaxGustLevel = 3;

// Reads "speed[,direction[,gusts[,thermals]]]"; spaces around the numbers
// are allowed. Returns false, leaving `out` alone, when the text is not of
// that form or a value is out of range (speed 0 .. 25, gusts and thermals
// 0 .. 3).
bool ParseWind(const char* text, WindSetting& out);

// The keys' steps: speed 0, 2, 4, 6, 8 and back to 0 (from a speed between
// the steps, the next step above it); direction 45 degrees on, clockwise;
// gust and thermal level 0 .. 3 and back to 0.
double NextWindSpeed(double speed);
double NextWindDirection(double direction);
int NextGustLevel(int gusts);
int NextThermalLevel(int thermals);

// The wind gradient: the part of the set wind that blows at `height` m
// above the ground. The logarithmic profile of the surface layer over
// short grass, ln(z / z0) / ln(zref / z0), 1 at the reference height;
// heights below kLowestProfileHeight count as it, above kProfileTop the
// wind stays as it is there.
inline constexpr double kRoughnessLength = 0.03;     // z0, m
inline constexpr double kReferenceHeight = 10.0;     // zref, m
inline constexpr double kLowestProfileHeight = 0.1;  // m
inline constexpr double kProfileTop = 50.0;          // m
double WindProfile(double height);

// The compass point nearest to a direction: "N", "NE", "E", "SE", "S",
// "SW", "W" or "NW".
const char* CompassPoint(double direction);

// The message line's texts: "Wind 4 m/s from W", "Gusts 2", "Thermals 1".
std::string WindMessage(const WindSetting& wind);
std::string GustMessage(const WindSetting& wind);
std::string ThermalMessage(const WindSetting& wind);

// The air's random stream: a fixed seed, so every run, and every flight
// after a restart, meets the same gusts and thermals at the same moments.
inline constexpr std::uint64_t kGustSeed = 0x5A17C0FFEE15BEEFull;

// The wind of the run and what the airplane's update keeps of it between
// steps.
struct Wind {
  WindSetting setting;
  // The flight's time in the air's clock, s: thermals are a function of it.
  double time = 0;
  // The turbulence's filters, drawing from the stream, and the figures
  // they were last stepped with.
  std::uint64_t random = kGustSeed;
  TurbulenceState turbulence;
  TurbulenceFigures figures;
  // The air's velocity at the airplane in the previous step in the air
  // (north, east, up), m/s: a change of it changes the airspeed, as the
  // airplane's inertia carries it on over the ground.
  double lastAir[3] = {};
  bool lastGustValid = false;
  // The speed over the ground along the heading while on the wheels, m/s.
  double groundSpeed = 0;
  bool groundSpeedValid = false;
};

// Calm: no wind, no gusts, no thermals. A calm step leaves the flight
// exactly as the flight model makes it; the airplane's update then calls
// none of the routines below but WindCalmStep.
inline bool WindCalm(const Wind& wind) {
  return wind.setting.speed == 0 && wind.setting.gusts == 0 && wind.setting.thermals == 0;
}

// A calm step: what the air left in the flight (the gusts' rotation) goes,
// and the wind starts afresh when set.
void WindCalmStep(Wind& wind, FlightState& flight);

// A new flight: the air's clock, the ground speed and the gusts start
// again (the setting stays).
void RestartWind(Wind& wind);

// The air's velocity at a point of the field at the present moment of the
// wind's clock: m/s towards north, towards east and up, the flight model's
// earth axes (north = pos_x, east = pos_y, up = pos_z). `height` is above
// the ground. The set wind by the gradient, the turbulence the airplane
// meets now (the same over the whole field at one moment, at the strength
// of that height) and the thermals' rise.
struct AirVelocity {
  double north = 0, east = 0, up = 0;
  // The same in the 3-D engine's world axes: x = -east, y = up, z = north.
  double worldX() const { return -east; }
  double worldY() const { return up; }
  double worldZ() const { return north; }
};
AirVelocity AirAt(const Wind& wind, double north, double east, double height);

// The rotation of the air that the airplane meets, about its body axes
// (roll p, pitch q, yaw r), rad/s, as last stepped; 0 without gusts.
struct AirRates {
  double p = 0, q = 0, r = 0;
};
AirRates GustRates(const Wind& wind);

// What one step in wind needs to remember from before the flight step.
struct WindStep {
  double north = 0;  // the air of this step at the airplane, m/s towards north
  double east = 0;   // towards east
  double up = 0;     // and up (in the air only)
  bool onGround = false;
  double usedAirspeed = 0;  // on the ground: the airspeed the step flies with
  float posNorth = 0, posEast = 0;
  double headingNorth = 0, headingEast = 0;
};

// Before the flight step of dt seconds: moves the air's clock and the
// gusts on, and sets the airspeed the step starts from (on the ground from
// the ground speed and the wind along the heading; in the air changed by
// the change of the air at the airplane) and the gusts' rotation, the
// gusts scaled to an airplane of `wingSpan` m.
WindStep WindBeforeStep(Wind& wind, FlightState& flight, bool onGround, double wingSpan, double dt);

// After the flight step: in the air the air carries the airplane, on the
// ground the wheels move it at its ground speed along its path and the
// ground speed takes the step's acceleration.
void WindAfterStep(Wind& wind, const WindStep& step, FlightState& flight, double dt);

// The wind of this moment at the reference height, set wind plus gust,
// m/s towards north and east.
void CurrentWind(const Wind& wind, double& north, double& east);
