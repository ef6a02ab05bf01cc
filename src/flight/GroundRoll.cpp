#include "flight/GroundRoll.h"

#include <algorithm>
#include <cmath>

#include "flight/Angles.h"
#include "flight/Coefficients.h"

namespace {

constexpr double kAirDensityHalf = 0.6125;

double Sign(double x) { return x < 0 ? -1.0 : 1.0; }

// The heading's unit vector and the one to its right, north and east.
struct Axes {
  double hn, he, rn, re;
};
Axes AxesOf(double psi) {
  const double c = std::cos(psi), s = std::sin(psi);
  return {c, s, -s, c};
}

// Touching down: the velocity over the ground becomes the wheels' speed
// along the heading and across it.
void TouchDown(Wind& wind, GroundRoll& roll, const FlightVars& s) {
  const Axes a = AxesOf(s.psi);
  const double along = roll.velocity[0] * a.hn + roll.velocity[1] * a.he;
  wind.groundSpeed = std::max(0.0, along);
  wind.groundSpeedValid = true;
  roll.side = roll.velocity[0] * a.rn + roll.velocity[1] * a.re;
  roll.carry[0] = roll.carry[1] = 0;
  roll.bank = 0;
}

// The sideways part of a step on the wheels, after the flight model moved
// the airplane along its heading at the speed over the ground.
void RollSideways(Wind& wind, GroundRoll& roll, FlightState& flight, const WindStep& step, double alongAir, double dt,
                  const FlightParams& fp) {
  FlightVars& s = flight.state;
  const Axes a{step.headingNorth, step.headingEast, -step.headingEast, step.headingNorth};
  const double mass = fp.Weight / fp.Gravity;
  const double area = fp.WingSpan * fp.MeanChord;

  // A slide goes on over the ground as the nose turns: the wheels roll
  // along the new heading, the slide keeps its way.
  const double turned = s.psi - std::atan2(step.headingEast, step.headingNorth);
  const double slide = roll.side;
  roll.side = slide * std::cos(turned);
  wind.groundSpeed = std::max(0.0, wind.groundSpeed + slide * std::sin(turned));

  // The air against the airplane: across its heading (positive when it
  // comes from the right) and in all.
  const double crossAir = roll.side - (step.north * a.rn + step.east * a.re);
  const double air = std::hypot(alongAir, crossAir);

  // The weight the wheels carry: what the wing does not lift.
  const double q = kAirDensityHalf * alongAir * alongAir;
  const double cz = CZ(s.alpha * kRadToDeg, s.beta * kRadToDeg, s.elevator) * fp.LiftFactor;
  roll.load = std::clamp(1.0 + q * area * cz / fp.Weight, 0.0, 1.0);

  // Sideways: the crosswind's push, held by the wheels up to their grip.
  const double push = -kAirDensityHalf * area * kSideArea / mass * crossAir * air;
  const double grip = kWheelGrip * fp.Gravity * roll.load * dt;
  double side = roll.side + push * dt;
  roll.sliding = std::fabs(side) > grip;
  side = roll.sliding ? side - Sign(side) * grip : 0.0;
  roll.side = side;
  s.pos_x = static_cast<float>(s.pos_x + side * a.rn * dt);
  s.pos_y = static_cast<float>(s.pos_y + side * a.re * dt);

  // From behind, the wind pushes the airplane forward as its drag; the
  // flight model's rolling resistance holds against it.
  // Standing, the wheels take more than their rolling resistance to start.
  if (alongAir < 0) {
    const double cx = CX(s.alpha * kRadToDeg, s.elevator) * fp.DragFactor;
    const double forward = kAirDensityHalf * alongAir * alongAir * area * std::fabs(cx) / mass;
    if (wind.groundSpeed > 0 || forward > kBreakaway * GroundFriction / mass)
      wind.groundSpeed = std::max(0.0, wind.groundSpeed + forward * dt);
  }

  // The nose turns into the wind; the pilot holds it with the rudder.
  s.mom_z = static_cast<float>(s.mom_z + kWeathercock * crossAir * air * dt);
  s.mom_z = static_cast<float>(s.mom_z / (1.0 + kWeathercockDamping * std::fabs(crossAir) * dt));

  // Rolling in a crab, the wheels turn the heading onto the track; the
  // velocity over the ground stays as it is.
  const double rolling = std::min(1.0, wind.groundSpeed / 2.0);
  const double turn = roll.side / kWheelBase * rolling * dt;
  if (turn != 0) {
    s.psi = static_cast<float>(s.psi + turn);
    const double c = std::cos(turn), sn = std::sin(turn);
    const double u = wind.groundSpeed;
    wind.groundSpeed = std::max(0.0, u * c + roll.side * sn);
    roll.side = roll.side * c - u * sn;
  }

  // The upwind wing lifts once the crosswind's rolling moment is more than
  // the weight on the wheels holds; the aileron into the wind holds it down.
  const double moment = crossAir * air + kAileronHold * s.aileron * alongAir * std::fabs(alongAir);
  const double excess = std::fabs(moment) - kWingLiftStart * roll.load;
  const double target = excess > 0 ? -Sign(moment) * std::min(kMaxBank, excess * kBankPerExcess) : 0.0;
  const double before = roll.bank;
  roll.bank += (target - roll.bank) * std::min(1.0, dt / kBankTime);
  if (std::fabs(s.phi) < 1.5707963) {
    s.phi = static_cast<float>(roll.bank);
    s.mom_x = static_cast<float>(dt > 0 ? (roll.bank - before) / dt : 0.0);
  }
}

}  // namespace

void StepInWind(Wind& wind, GroundRoll& roll, FlightState& flight, const GroundContact& ground, double dt,
                const FlightParams& params) {
  FlightVars& s = flight.state;
  const bool onGround = ground.onGround != 0;
  const double north0 = s.pos_x, east0 = s.pos_y;
  if (onGround && !roll.wasOnGround && roll.velocityValid) TouchDown(wind, roll, s);
  if (onGround && !roll.velocityValid) roll.side = 0;

  const WindStep step = WindBeforeStep(wind, flight, onGround, params.WingSpan, dt);
  const double alongAir = s.vt;
  // The wheels stand the airplane upright for the flight model: the wing
  // the crosswind holds up leans it on no wheel.
  if (onGround && std::fabs(s.phi) < 1.5707963f) s.phi = 0;
  FlightStep(dt, flight, ground, params);
  const double modelNorth = s.pos_x - north0, modelEast = s.pos_y - east0;
  WindAfterStep(wind, step, flight, dt);

  if (onGround) {
    RollSideways(wind, roll, flight, step, alongAir, dt, params);
  } else {
    if (roll.wasOnGround && roll.velocityValid && dt > 0) {
      // Lift-off: the velocity over the ground the wheels gave goes on and
      // fades into the air's.
      roll.carry[0] = roll.velocity[0] - modelNorth / dt - step.north;
      roll.carry[1] = roll.velocity[1] - modelEast / dt - step.east;
    }
    s.pos_x = static_cast<float>(s.pos_x + roll.carry[0] * dt);
    s.pos_y = static_cast<float>(s.pos_y + roll.carry[1] * dt);
    const double fade = std::exp(-dt / kCarryTime);
    roll.carry[0] *= fade;
    roll.carry[1] *= fade;
  }
  if (dt > 0) {
    roll.velocity[0] = (s.pos_x - north0) / dt;
    roll.velocity[1] = (s.pos_y - east0) / dt;
    roll.velocityValid = true;
  }
  roll.wasOnGround = onGround;
}

float StartHeading(const WindSetting& wind) {
  // The wind blows from `direction`: from the west half, a take-off to the
  // west is into it.
  if (wind.speed > 0 && std::sin(wind.direction * kDegToRad) < -1e-9) return kStartHeadingWest;
  return kStartHeading;
}
