// The flight state: the pilot's control inputs, the seventeen state variables
// of the airplane and their time derivatives.
#pragma once

#include <cstddef>

// The seventeen state variables, kept in single precision in this order.
// The same layout holds their time derivatives (FlightState::rates).
struct FlightVars {
  float vt = 0;        // airspeed, m/s; limited to 0.1 .. 50
  float alpha = 0;     // angle of attack, rad; limited to +-pi/3
  float beta = 0;      // sideslip angle, rad; limited to +-pi/20
  float phi = 0;       // bank angle, rad
  float theta = 0;     // pitch angle, rad
  float psi = 0;       // heading, rad
  float power = 0;     // engine setting, copied from the throttle input
  float mom_x = 0;     // roll rate P, rad/s
  float mom_y = 0;     // pitch rate Q, rad/s
  float mom_z = 0;     // yaw rate R, rad/s
  float pos_x = 0;     // north position, m
  float pos_y = 0;     // east position, m
  float pos_z = 0;     // altitude above the ground, m
  float throttle = 0;  // never written; stays 0 (shown by the debug printout)
  float elevator = 0;  // elevator deflection
  float aileron = 0;   // aileron deflection
  float rudder = 0;    // rudder deflection

  static constexpr std::size_t kCount = 17;

  // Field i of the block, in the order above (0 = vt, 16 = rudder).
  float& operator[](std::size_t i) { return this->*kFields[i]; }
  float operator[](std::size_t i) const { return this->*kFields[i]; }

  static constexpr float FlightVars::*kFields[kCount] = {
      &FlightVars::vt,      &FlightVars::alpha,  &FlightVars::beta,  &FlightVars::phi,      &FlightVars::theta,
      &FlightVars::psi,     &FlightVars::power,  &FlightVars::mom_x, &FlightVars::mom_y,    &FlightVars::mom_z,
      &FlightVars::pos_x,   &FlightVars::pos_y,  &FlightVars::pos_z, &FlightVars::throttle, &FlightVars::elevator,
      &FlightVars::aileron, &FlightVars::rudder,
  };
};

// The whole record. A value-initialised FlightState{} is the cleared record
// that start-up and the restart begin from.
struct FlightState {
  double aileronInput = 0;   // aileron stick value, stored negated by the airplane update
  double elevatorInput = 0;  // elevator stick value
  double rudderInput = 0;    // rudder stick value
  double throttleInput = 0;  // throttle, 0 to 100
  FlightVars state;          // the state variables
  FlightVars rates;          // their time derivatives, written by FlightDerivatives
  // The rotation of the air about the body axes (roll, pitch, yaw), rad/s:
  // the gusts' share of the rates, taken off the airplane's own rates in
  // its damping. 0 in still air.
  double gustRates[3] = {};
};

// Where every flight begins: 5 m north of the pilot, heading pi/2.
inline constexpr float kStartNorth = 5.0f;
inline constexpr float kStartHeading = 1.5707964f;

// The one flight state of the running simulator.
extern FlightState flightState;

// The flight room as at program start: flightState and flightParams each a
// new record (no flight model read).
void ResetFlight();
