#include "flight/Turbulence.h"

#include <algorithm>
#include <cmath>

#include "flight/AirRandom.h"
#include "flight/Angles.h"

namespace {

constexpr double kFeet = 0.3048;  // metres in a foot
constexpr double kSqrt3 = 1.7320508075688772;

// The low-altitude model holds from 10 ft to 1000 ft.
constexpr double kLowestHeight = 3.048;
constexpr double kHighestHeight = 304.8;

// The vertical spread per gust level, as a part of the wind at 20 ft.
constexpr double kVerticalSpreadPerLevel = 0.1;

// The spread of the output of the two-stage filter (1 + sqrt3 s T) / (1 +
// s T)^2 as stepped below, for the stage factor a = exp(-d / L), when its
// first stage has unit spread.
double TwoStageSpread(double a) {
  const double p12 = a / (1 + a);
  const double p22 = (1 + a * a) / ((1 + a) * (1 + a));
  const double c1 = kSqrt3, c2 = 1 - kSqrt3;
  return std::sqrt(c1 * c1 + 2 * c1 * c2 * p12 + c2 * c2 * p22);
}

// The unit-spread output of a two-stage filter.
double TwoStageOut(const double* stage, double a) {
  return (kSqrt3 * stage[0] + (1 - kSqrt3) * stage[1]) / TwoStageSpread(a);
}

void StepTwoStage(double* stage, double a, double kick, double n) {
  stage[1] = a * stage[1] + (1 - a) * stage[0];
  stage[0] = a * stage[0] + kick * n;
}

double StageFactor(double distance, double length) { return std::exp(-distance / length); }

// Earth axes from the turbulence's: along the mean wind (downwind), across
// it (to the right looking downwind) and up.
void ToEarth(double along, double across, double windFrom, double& north, double& east) {
  const double towards = windFrom + kPi;
  const double cn = std::cos(towards), ce = std::sin(towards);
  north = along * cn - across * ce;
  east = along * ce + across * cn;
}

}  // namespace

TurbulenceFigures TurbulenceFiguresAt(int level, double windAt6m, double height, double span) {
  TurbulenceFigures f;
  const double h = std::clamp(height, kLowestHeight, kHighestHeight) / kFeet;  // ft
  const double k = 0.177 + 0.000823 * h;
  f.lengthW = h * kFeet;
  f.lengthU = f.lengthV = h / std::pow(k, 1.2) * kFeet;
  if (level <= 0 || !(windAt6m > 0)) return f;
  f.sigmaW = kVerticalSpreadPerLevel * std::min(level, 3) * windAt6m;
  f.sigmaU = f.sigmaV = f.sigmaW / std::pow(k, 0.4);
  const double b = std::max(span, 0.1);
  f.sigmaP = f.sigmaW * std::sqrt(0.8 * kPi * kPi / (8 * b * f.lengthW)) * std::pow(kPi * f.lengthW / (4 * b), 1.0 / 6);
  return f;
}

Gust CurrentGust(const TurbulenceState& s, const TurbulenceFigures& f, double windFrom) {
  Gust g;
  g.along = f.sigmaU * s.u;
  g.across = f.sigmaV * TwoStageOut(s.v, s.av);
  g.vertical = f.sigmaW * TwoStageOut(s.w, s.aw);
  ToEarth(g.along, g.across, windFrom, g.north, g.east);
  g.up = g.vertical;
  g.p = f.sigmaP * s.p;
  g.q = s.q;
  g.r = s.r;
  return g;
}

Gust StepTurbulence(TurbulenceState& s, const TurbulenceFigures& f, std::uint64_t& random, double airspeed, double dt,
                    double windFrom, double heading, double span) {
  const double d = std::max(airspeed, 1.0) * std::max(dt, 0.0);
  const double b = std::max(span, 0.1);
  double n[4];
  air::Normals(random, n[0], n[1]);
  air::Normals(random, n[2], n[3]);

  const double au = StageFactor(d, f.lengthU);
  s.u = au * s.u + std::sqrt(1 - au * au) * n[0];
  const double av = StageFactor(d, f.lengthV);
  StepTwoStage(s.v, av, std::sqrt(1 - av * av), n[1]);
  const double aw = StageFactor(d, f.lengthW);
  StepTwoStage(s.w, aw, std::sqrt(1 - aw * aw), n[2]);
  const double ap = StageFactor(d, 4 * b / kPi);
  s.p = ap * s.p + std::sqrt(1 - ap * ap) * n[3];
  s.av = av;
  s.aw = aw;

  Gust g;
  g.along = f.sigmaU * s.u;
  g.across = f.sigmaV * TwoStageOut(s.v, av);
  g.vertical = f.sigmaW * TwoStageOut(s.w, aw);
  ToEarth(g.along, g.across, windFrom, g.north, g.east);
  g.up = g.vertical;
  g.p = f.sigmaP * s.p;

  // Pitch and yaw: the change of the vertical and of the side gust along
  // the path, as the nose meets it before the tail, smoothed over the
  // airplane's size. The side gust of both steps is taken across the
  // present heading, so a turn alone gives no yaw gust.
  if (s.lastValid && d > 0) {
    const double sh = std::sin(heading), ch = std::cos(heading);
    const double sideNow = -g.north * sh + g.east * ch;
    const double sideBefore = -s.last[0] * sh + s.last[1] * ch;
    const double aq = StageFactor(d, 4 * b / kPi);
    const double ar = StageFactor(d, 3 * b / kPi);
    s.q = aq * s.q + (1 - aq) * (g.up - s.last[2]) / d;
    s.r = ar * s.r + (1 - ar) * (sideNow - sideBefore) / d;
  }
  s.last[0] = g.north;
  s.last[1] = g.east;
  s.last[2] = g.up;
  s.lastValid = true;
  g.q = s.q;
  g.r = s.r;
  return g;
}
