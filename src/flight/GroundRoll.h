// The airplane on its wheels in wind, and its passage between the wheels
// and the air. The wheels roll it along its heading and hold it sideways up
// to their grip; the crosswind pushes it sideways, turns its nose into the
// wind and lifts the upwind wing; a tailwind pushes it forward against the
// wheels' rolling resistance. The airplane's velocity over the ground goes
// on without a step where the wheels leave the ground and where they touch
// it again, and touching down in a crab the wheels turn it onto its track.
#pragma once

#include "flight/FlightDynamics.h"
#include "flight/FlightParams.h"
#include "flight/FlightState.h"
#include "flight/Wind.h"

// The share of the wing's area that the crosswind meets from the side
// (fuselage, fin and wheels, with their drag).
inline constexpr double kSideArea = 0.08;
// The wheels' grip sideways: the most side force they hold, as a share of
// the load on them.
inline constexpr double kWheelGrip = 0.6;
// The crosswind's turn of the nose into the wind, rad/s^2 per (m/s)^2 of
// sideways air times airspeed, and the air's damping of that turn, 1/s per
// m/s of sideways air.
inline constexpr double kWeathercock = 0.06;
inline constexpr double kWeathercockDamping = 0.8;
// Rolling in a crab, the wheels turn the heading onto the track as a wheel
// base of this length does, m.
inline constexpr double kWheelBase = 0.5;
// The upwind wing lifts once the crosswind's rolling moment (sideways air
// times airspeed, (m/s)^2) passes this with the full weight on the wheels;
// it rises by kBankPerExcess rad for each (m/s)^2 beyond, up to kMaxBank.
inline constexpr double kWingLiftStart = 30.0;
inline constexpr double kBankPerExcess = 0.004;
inline constexpr double kMaxBank = 0.15;
// The aileron's share against that moment, per unit of deflection and
// (m/s)^2 of airspeed along the heading.
inline constexpr double kAileronHold = 0.03;
// Standing, the wheels hold against a push of up to this many times their
// rolling resistance.
inline constexpr double kBreakaway = 2.0;
// How quickly the bank on the wheels follows the moment, s.
inline constexpr double kBankTime = 0.3;
// After lift-off the airplane takes up the air's sideways motion over this
// time, s: the velocity over the ground it had on the wheels is carried on
// and fades.
inline constexpr double kCarryTime = 1.0;

// What the wheels keep between steps in wind.
struct GroundRoll {
  // The velocity over the ground of the latest step in wind, m/s towards
  // north and east; valid once a step in wind was flown.
  double velocity[2] = {};
  bool velocityValid = false;
  // Where the latest step in wind was: on the wheels (also before the
  // first one).
  bool wasOnGround = true;
  // On the wheels: the speed over the ground across the heading, m/s,
  // positive to the right.
  double side = 0;
  // In the air after lift-off: the velocity over the ground still carried
  // from the wheels, m/s towards north and east; it fades over kCarryTime.
  double carry[2] = {};
  // On the wheels: the bank the crosswind gives, rad (negative: the right
  // wing up).
  double bank = 0;
  // Whether the wheels slid sideways in the latest step: the side force
  // was beyond their grip.
  bool sliding = false;
  // The share of the weight on the wheels in the latest step on them.
  double load = 1;
};

// A new flight, or a step in calm air: the wheels' memory starts again.
inline void RestartGroundRoll(GroundRoll& roll) { roll = GroundRoll{}; }

// One step of dt seconds in wind (not calm): the gusts move on, the flight
// model steps, and the airplane moves over the ground: in the air with the
// wind (and what it carries from the wheels), on the wheels as they let it.
void StepInWind(Wind& wind, GroundRoll& roll, FlightState& flight, const GroundContact& ground, double dt,
                const FlightParams& params);

// The heading a flight starts with: in a wind with a part from the west,
// west (the take-off into the wind); otherwise, and in calm air, east.
float StartHeading(const WindSetting& wind);
inline constexpr float kStartHeadingWest = 4.712389f;  // 3 pi / 2
