/*
 * Measures an airplane by simulating it: Hold flies one throttle and attitude and averages the
 * final stretch, and MeasureFlightFigures sweeps the attitudes and keeps the best legs. Before
 * each FlightStep the elevator is set anew from the current state. The roll test carries on from
 * the end state of the best glide, so it has to follow the glide sweep.
 */
#include "flight/FlightFigures.h"

#include <algorithm>
#include <cmath>

#include "flight/FlightDynamics.h"

namespace {

constexpr double kStep = 1.0 / 140.0;  // half a frame at 70 frames a second
constexpr int kStepsPerSecond = 140;
constexpr double kDegrees = 57.29578;
constexpr int kHeldSeconds = 60;
constexpr int kMeasuredSeconds = 20;

// Level flight high above the field, heading east, the wing lifting.
FlightState Aloft(double height, double speed) {
  FlightState fs;
  fs.state.vt = static_cast<float>(speed);
  fs.state.pos_x = kStartNorth;
  fs.state.pos_z = static_cast<float>(height);
  fs.state.psi = kStartHeading;
  fs.state.alpha = 0.05f;
  return fs;
}

// onGround defaults to 1, which would make FlightDerivatives tie alpha to theta, subtract friction
// and drop the forward part of gravity.
GroundContact InTheAir() {
  GroundContact air;
  air.onGround = 0;
  return air;
}

void HoldAttitude(FlightState& fs, double attitude) { fs.elevatorInput = SteadyHandElevator(fs.state, attitude); }

struct Leg {
  bool steady = false;  // the airspeed stayed within 0.2 m/s
  double speed = 0;     // mean airspeed
  double climb = 0;     // mean rate of climb
  double distance = 0;  // over the ground
  FlightState end;
};

Leg Hold(const FlightParams& params, double throttle, double attitude) {
  FlightState fs = Aloft(3000, 15);
  fs.throttleInput = throttle;
  const GroundContact air = InTheAir();
  Leg leg;
  // Of the 8400 steps, the first 5600 let the motion settle and the last 2800 are measured.
  const int steps = kHeldSeconds * kStepsPerSecond, from = (kHeldSeconds - kMeasuredSeconds) * kStepsPerSecond;
  double z0 = 0, x0 = 0, y0 = 0, low = 1e9, high = -1e9;
  for (int i = 0; i < steps; ++i) {
    if (i == from) z0 = fs.state.pos_z, x0 = fs.state.pos_x, y0 = fs.state.pos_y;
    HoldAttitude(fs, attitude);
    FlightStep(kStep, fs, air, params);
    if (i >= from) {
      leg.speed += fs.state.vt;
      low = std::min<double>(low, fs.state.vt);
      high = std::max<double>(high, fs.state.vt);
    }
  }
  leg.speed /= (steps - from);
  // FlightStep caps the airspeed at 50 m/s, so a leg pressed against that limit would look steady;
  // the test against 49 rules it out.
  leg.steady = high - low < 0.2 && fs.state.vt < 49;
  leg.climb = (fs.state.pos_z - z0) / kMeasuredSeconds;
  leg.distance = std::hypot(fs.state.pos_x - x0, fs.state.pos_y - y0);
  leg.end = fs;
  return leg;
}

}  // namespace

double SteadyHandElevator(const FlightVars& state, double attitude) {
  // A nose 4 degrees too high and still rising at 2 degrees a second gives 4 + 1 = 5 units.
  const double off = state.theta * kDegrees - attitude;
  return std::clamp(off + 0.5 * state.mom_y * kDegrees, -kFullStick, kFullStick);
}

FlightFigures MeasureFlightFigures(const FlightParams& params) {
  FlightFigures f;
  FlightState glide;
  for (int attitude = -30; attitude <= 10; ++attitude) {
    const Leg leg = Hold(params, 0, attitude);
    // Past this test climb is negative, so the ratio's divisor is positive: 240 m flown at a climb
    // of -1 m/s gives 240 / 20 = 12.
    if (!leg.steady || leg.climb >= 0) continue;
    const double ratio = leg.distance / (-leg.climb * kMeasuredSeconds);
    if (ratio > f.glideRatio) {
      f.glideRatio = ratio;
      f.sinkRate = -leg.climb;
      f.glideSpeed = leg.speed;
      f.glideAttitude = attitude;
      glide = leg.end;
    }
  }
  for (int attitude = -30; attitude <= 30; ++attitude) {
    const Leg leg = Hold(params, 100, attitude);
    if (leg.steady && leg.climb >= 0 && leg.speed > f.topSpeed) f.topSpeed = leg.speed, f.climbRate = leg.climb;
  }
  // If no attitude gave a steady glide, there is no settled state to roll from and rollRate stays
  // 0.
  if (f.glideRatio > 0) {
    const GroundContact air = InTheAir();
    for (int i = 0; i < 2 * kStepsPerSecond; ++i) {
      HoldAttitude(glide, f.glideAttitude);
      glide.aileronInput = kFullStick;
      FlightStep(kStep, glide, air, params);
      f.rollRate = std::max(f.rollRate, std::abs(double(glide.state.mom_x)) * kDegrees);
    }
  }
  return f;
}

GlideOut GlideFrom(const FlightParams& params, const FlightFigures& figures, double height, double speed) {
  FlightState fs = Aloft(height, speed);
  const GroundContact air = InTheAir();
  GlideOut out;
  // Ends a flight that does not come down after 84000 steps; seconds is then 600.
  const int limit = 600 * kStepsPerSecond;
  int i = 0;
  for (; i < limit && fs.state.pos_z > 0; ++i) {
    HoldAttitude(fs, figures.glideAttitude);
    FlightStep(kStep, fs, air, params);
  }
  out.seconds = double(i) / kStepsPerSecond;
  out.distance = std::hypot(fs.state.pos_x - kStartNorth, fs.state.pos_y);
  return out;
}
