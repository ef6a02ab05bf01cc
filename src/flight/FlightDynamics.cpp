#include "flight/FlightDynamics.h"

#include <cmath>

#include "flight/Angles.h"
#include "flight/Coefficients.h"

namespace {

// Limits of the state, rad and m/s.
constexpr double kGroundAlpha = 0.08726646;  // 5 degrees: the most the wheels allow
constexpr double kMaxAlpha = 1.0471976;      // pi / 3
constexpr double kMaxBeta = 0.15707964;      // pi / 20
constexpr double kMaxAirspeed = 50.0;
constexpr double kMinAirspeed = 0.1;  // never 0: the rates divide by it

// Model units in one metre: the ground floor comes from the model's lowest
// point in those units.
constexpr double kModelUnitsPerMetre = 250.0;
// Within this height above the floor the airplane is set on it, m.
constexpr double kFloorMargin = 0.01;

// The engine: the throttle in percent of full power; the model's Engine
// figure counted in horsepower, times the share the propeller turns into
// thrust and one horsepower in kilogram-force metres per second.
constexpr double kFullThrottle = 100.0;
constexpr double kPropellerEfficiency = 0.7;
constexpr double kHorsepower = 76.0;  // kgf m/s

// Half the sea-level air density, kg/m^3 (1.225 / 2): the dynamic
// pressure is this times the airspeed squared.
constexpr double kHalfAirDensity = 0.6125;

// The control surfaces' own moments: roll by aileron, yaw by rudder, per
// the halved aileron and quartered rudder deflection.
constexpr double kRollPerAileron = 0.04;
constexpr double kYawPerRudder = 0.04;

// Cross damping, per the rates made dimensionless by the wing span: the
// side force of the yaw and the roll rate, the roll moment of the yaw rate
// and the yaw moment of the roll rate.
constexpr double kSideForcePerYawRate = 0.9;
constexpr double kSideForcePerRollRate = 0.2;
constexpr double kRollPerYawRate = 0.2;
constexpr double kYawPerRollRate = 0.02;

// The centre of gravity's place less the aerodynamic centre's, in mean
// chords from the leading edge (0.25 and 0.35 of the chord).
constexpr double kCentreOfGravity = 0.25 - 0.35;

// Below these the velocity's square in the plane of symmetry and the
// cosine of the pitch are held, so that no rate divides by 0.
constexpr double kMinPlaneSpeedSquared = 0.1;  // m^2/s^2
constexpr double kMinCosPitch = 0.001;

// The moments turned into angular accelerations, 1/(kg m^2): each axis
// counts its own moment this many times and, for roll and yaw, the other's
// once (their product of inertia).
constexpr double kInverseInertia = 3.0;

void LimitSpeed(float& vt) {
  if (vt > kMaxAirspeed) vt = static_cast<float>(kMaxAirspeed);
  if (vt <= kMinAirspeed) vt = static_cast<float>(kMinAirspeed);
}

}  // namespace

void FlightDerivatives(FlightState& fs, const GroundContact& ground, const FlightParams& fp) {
  FlightVars& X = fs.state;
  FlightVars& XD = fs.rates;
  const double g = fp.Gravity;

  LimitSpeed(X.vt);

  const double S = fp.WingSpan * fp.MeanChord;
  const double invMass = 1.0 / (fp.Weight / g);

  X.power = static_cast<float>(fs.throttleInput);
  const double T = X.power / kFullThrottle * fp.Engine * kPropellerEfficiency * kHorsepower / g;

  X.elevator = static_cast<float>(fs.elevatorInput * fp.PitchRate / 2);
  X.aileron = static_cast<float>(fs.aileronInput * fp.RollRate / 2);
  X.rudder = static_cast<float>(fs.rudderInput * fp.YawRate / 2);

  // Never below the height at which the lowest point rests on the ground.
  const double floor = -static_cast<double>(ground.modelLowestY) / kModelUnitsPerMetre;
  if (X.pos_z < floor + kFloorMargin) X.pos_z = static_cast<float>(floor);

  if (ground.onGround) {
    X.alpha = X.theta;
    if (X.alpha > kGroundAlpha) X.alpha = static_cast<float>(kGroundAlpha);
    if (X.alpha < -kGroundAlpha) X.alpha = 0;
  }

  const double a = X.alpha * kRadToDeg;
  const double b = X.beta * kRadToDeg;
  const double q = kHalfAirDensity * X.vt * X.vt;

  // Aerodynamic coefficients.
  const double de = X.elevator, dail = X.aileron, drdr = X.rudder;
  double cx = CX(a, de) * fp.DragFactor;
  double cy = CY(b, dail, drdr);
  double cz = CZ(a, b, de) * fp.LiftFactor;
  const double DAIL = dail / 2;
  const double DRDR = drdr / 4;
  double cl = CL(a, b) - kRollPerAileron * DAIL - fp.RollFromRudder * DRDR;
  double cm = CM(a, de);
  double cn = CN(a, b) + fp.YawFromAileron * DAIL - kYawPerRudder * DRDR;

  // Damping, by the rates relative to the air: a gust's rotation takes its
  // share off the airplane's own (in still air the share is 0 and the
  // rates are the airplane's).
  const double P = X.mom_x, Q = X.mom_y, R = X.mom_z;
  const double PA = P - fs.gustRates[0], QA = Q - fs.gustRates[1], RA = R - fs.gustRates[2];
  const double TVT = 0.5 / X.vt;
  const double B2V = fp.WingSpan * TVT;
  const double CQ = QA * fp.MeanChord * TVT;
  cx += CQ * fp.DragDamper;
  cy += B2V * (kSideForcePerYawRate * RA + kSideForcePerRollRate * PA);
  cz += CQ * fp.LiftDamper;
  cl += B2V * (kRollPerYawRate * RA + fp.RollDamper * PA);
  cm += CQ * fp.PitchDamper - kCentreOfGravity * cz;
  cn += B2V * (fp.YawDamper * RA + kYawPerRollRate * PA) - kCentreOfGravity * cy * fp.MeanChord / fp.WingSpan;

  // The angles are stored in single precision; their sines and cosines are
  // taken in double, as every other intermediate.
  const double alpha = X.alpha, beta = X.beta, phi = X.phi, theta = X.theta, psi = X.psi;
  const double salp = std::sin(alpha), calp = std::cos(alpha);
  const double sbet = std::sin(beta), cbet = std::cos(beta);
  const double sphi = std::sin(phi), cphi = std::cos(phi);
  const double sthe = std::sin(theta);
  double cthe = std::cos(theta);
  const double spsi = std::sin(psi), cpsi = std::cos(psi);

  const double vt = X.vt;
  const double U = vt * calp * cbet;
  const double V = vt * sbet;
  const double W = vt * salp * cbet;

  const double F = ground.onGround ? GroundFriction : 0.0;
  const double gx = ground.onGround ? 0.0 : g;

  // Forces. On the ground only the forward component of gravity is removed.
  const double qS = q * S;
  const double AY = qS * cy * invMass;
  const double AZ = qS * cz * invMass;
  const double UD = R * V - Q * W - gx * sthe + (qS * cx + T - F) * invMass;
  const double VD = P * W - R * U + g * cthe * sphi + AY;
  double WD = Q * U - P * V + g * cthe * cphi + AZ;

  const bool bothEnds = ground.contactMin != 0 && ground.contactMax != 0;
  if (bothEnds && WD > 0) WD = 0;

  double DUM = U * U + W * W;
  if (std::fabs(DUM) < kMinPlaneSpeedSquared) DUM = kMinPlaneSpeedSquared;

  if (X.vt != 0) {
    XD.vt = static_cast<float>((U * UD + V * VD + W * WD) / X.vt);
    XD.alpha = static_cast<float>((U * WD - W * UD) / DUM);
    XD.beta = static_cast<float>((X.vt * VD - XD.vt * V) * cbet / DUM);
  }

  // Keeps the angle rates finite at a pitch of +-90 degrees.
  if (std::fabs(cthe) < kMinCosPitch) cthe = kMinCosPitch;

  XD.phi = static_cast<float>(P + (Q * sphi + R * cphi) * sthe / cthe);
  XD.theta = static_cast<float>(Q * cphi - R * sphi);
  XD.psi = static_cast<float>((Q * sphi + R * cphi) / cthe);

  // Moments.
  const double qSb = qS * fp.WingSpan;
  XD.mom_x = static_cast<float>((kInverseInertia * cl + cn) * qSb);
  XD.mom_y = static_cast<float>(qS * fp.MeanChord * kInverseInertia * cm);
  XD.mom_z = static_cast<float>((kInverseInertia * cn + cl) * qSb);

  // Pitch on the ground: resting on both ends holds the nose, resting on one
  // end lets the load turn the airplane about it.
  const double load = g * cthe * cphi + AZ;
  const int cA = ground.contactMin != 0 ? ground.contactMin : ground.contactMax != 0 ? ground.contactMax : 0;
  const int cB = bothEnds ? ground.contactMax : 0;
  if (cA != 0 && cB != 0) {
    X.mom_y = 0;
  } else if (cA != 0) {
    XD.mom_y = static_cast<float>(XD.mom_y + std::fabs(load) * cA / kModelUnitsPerMetre);
  }

  // Navigation: body velocities turned into earth axes.
  const EarthAxes e = EarthAxesOf(sphi, cphi, sthe, cthe, spsi, cpsi);
  XD.pos_x = static_cast<float>(U * e.S1 + V * e.S3 + W * e.S6);
  XD.pos_y = static_cast<float>(U * e.S2 + V * e.S4 + W * e.S7);
  XD.pos_z = static_cast<float>(U * sthe - V * e.S5 - W * e.S8);

  // Resting on both ends, the airplane cannot climb.
  if (bothEnds && XD.pos_z > 0) XD.pos_z = 0;
}

// All rates are computed from the state before the step, and only then is any entry advanced, so
// the order of the entries in the loop does not affect the result.
void FlightStep(double dt, FlightState& fs, const GroundContact& ground, const FlightParams& params) {
  FlightDerivatives(fs, ground, params);

  constexpr std::size_t kThrottle = 13;
  for (std::size_t i = 0; i < FlightVars::kCount; ++i) {
    // This entry is not integrated and keeps the value FlightDerivatives left in it.
    if (i == kThrottle) continue;
    fs.state[i] = static_cast<float>(fs.state[i] + static_cast<double>(fs.rates[i]) * dt);
  }

  FlightVars& X = fs.state;
  // The step itself can carry speed and angles past their limits, so they are limited again here.
  // Only the state is cut back; the rates keep their values.
  LimitSpeed(X.vt);
  if (X.alpha > kMaxAlpha) X.alpha = static_cast<float>(kMaxAlpha);
  if (X.alpha < -kMaxAlpha) X.alpha = static_cast<float>(-kMaxAlpha);
  if (X.beta > kMaxBeta) X.beta = static_cast<float>(kMaxBeta);
  if (X.beta < -kMaxBeta) X.beta = static_cast<float>(-kMaxBeta);
}
