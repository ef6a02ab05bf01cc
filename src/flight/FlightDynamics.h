// The flight dynamics: the derivatives of the flight state and one Euler step.
#pragma once

#include <cstdint>

#include "flight/FlightParams.h"
#include "flight/FlightState.h"

// What the airplane update found about ground contact before this step, and
// the lowest point of the model that stands the airplane on the ground.
struct GroundContact {
  // Smallest model-space z (whole model units, <= 0) of the touching
  // vertices; 0 if none of them has a negative z.
  std::int16_t contactMin = 0;
  // Largest such z (>= 0); 0 if none of them has z >= 1.
  std::int16_t contactMax = 0;
  // 1 when the previous update found ground contact.
  std::int16_t onGround = 1;
  // The lowest y of the airplane model in model units (250 to the metre).
  std::int16_t modelLowestY = 0;
};

// The direction cosines that turn body axes into earth axes (north, east,
// up as the flight model counts them), from the sines and cosines of the
// Euler angles: earth = (U * S1 + V * S3 + W * S6, U * S2 + V * S4 + W * S7,
// U * sthe - V * S5 - W * S8), and the transpose back.
struct EarthAxes {
  double S1, S2, S3, S4, S5, S6, S7, S8;
};
inline EarthAxes EarthAxesOf(double sphi, double cphi, double sthe, double cthe, double spsi, double cpsi) {
  const double T1 = sphi * cpsi, T2 = cphi * sthe, T3 = sphi * spsi;
  return {cpsi * cthe, spsi * cthe,    T1 * sthe - cphi * spsi, T3 * sthe + cphi * cpsi,
          sphi * cthe, T2 * cpsi + T3, T2 * spsi - T1,          cphi * cthe};
}

// Friction subtracted from the axial force while on the ground.
constexpr double GroundFriction = 0.2;

// Computes the rates of fs.state into fs.rates from the control inputs; also
// sets vt's limits, power, the three deflections, the ground floor of pos_z,
// alpha on the ground and, with both ends on the ground, clears mom_y.
void FlightDerivatives(FlightState& fs, const GroundContact& ground, const FlightParams& params);

// One explicit Euler step of dt seconds, then the limits of vt, alpha, beta.
void FlightStep(double dt, FlightState& fs, const GroundContact& ground, const FlightParams& params);
