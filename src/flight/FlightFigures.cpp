#include "flight/FlightFigures.h"

#include <algorithm>
#include <cmath>

#include "flight/FlightDynamics.h"

namespace {

constexpr double kStep = 1.0 / 140.0;  // half a frame at 70 frames a second
constexpr int kStepsPerSecond = 140;
constexpr double kDegrees = 57.29578;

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

GroundContact InTheAir() {
  GroundContact air;
  air.onGround = 0;
  return air;
}

struct Leg {
  double speed = 0;     // mean airspeed
  double climb = 0;     // mean rate of climb
  double distance = 0;  // over the ground
};

// Holds the nose and the wings level, a step of 0.05 rad towards level
// after each flight step, as instructor mode holds them.
void HoldLevel(FlightVars& s) {
  constexpr double kLevelStep = 0.05;
  for (float* angle : {&s.phi, &s.theta}) {
    if (*angle > 0) *angle = static_cast<float>(*angle - kLevelStep);
    if (*angle < 0) *angle = static_cast<float>(*angle + kLevelStep);
  }
}

// Flies `seconds` with the controls as they are and the attitude held
// level; the means are of the last `measured` seconds.
Leg Fly(FlightState& fs, const FlightParams& params, int seconds, int measured) {
  const GroundContact air = InTheAir();
  Leg leg;
  const int steps = seconds * kStepsPerSecond, from = (seconds - measured) * kStepsPerSecond;
  double z0 = 0, x0 = 0, y0 = 0;
  for (int i = 0; i < steps; ++i) {
    if (i == from) z0 = fs.state.pos_z, x0 = fs.state.pos_x, y0 = fs.state.pos_y;
    FlightStep(kStep, fs, air, params);
    HoldLevel(fs.state);
    if (i >= from) leg.speed += fs.state.vt;
  }
  leg.speed /= (steps - from);
  leg.climb = (fs.state.pos_z - z0) / measured;
  leg.distance = std::hypot(fs.state.pos_x - x0, fs.state.pos_y - y0);
  return leg;
}

}  // namespace

FlightFigures MeasureFlightFigures(const FlightParams& params) {
  FlightFigures f;
  FlightState fs = Aloft(3000, 15);
  const Leg glide = Fly(fs, params, 60, 30);
  f.glideSpeed = glide.speed;
  f.sinkRate = -glide.climb;
  f.glideRatio = f.sinkRate > 0 ? glide.distance / (f.sinkRate * 30) : 0;

  FlightState rolling = fs;
  rolling.aileronInput = kFullStick;
  const GroundContact air = InTheAir();
  for (int i = 0; i < 2 * kStepsPerSecond; ++i) {
    FlightStep(kStep, rolling, air, params);
    f.rollRate = std::max(f.rollRate, std::abs(double(rolling.state.mom_x)) * kDegrees);
  }

  fs.throttleInput = 100;
  const Leg full = Fly(fs, params, 60, 20);
  f.topSpeed = full.speed;
  f.climbRate = full.climb;
  return f;
}

GlideOut GlideFrom(const FlightParams& params, double height, double speed) {
  FlightState fs = Aloft(height, speed);
  const GroundContact air = InTheAir();
  GlideOut out;
  const int limit = 600 * kStepsPerSecond;
  int i = 0;
  for (; i < limit && fs.state.pos_z > 0; ++i) {
    FlightStep(kStep, fs, air, params);
    HoldLevel(fs.state);
  }
  out.seconds = double(i) / kStepsPerSecond;
  out.distance = std::hypot(fs.state.pos_x - kStartNorth, fs.state.pos_y);
  return out;
}
