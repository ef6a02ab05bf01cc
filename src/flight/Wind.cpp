#include "flight/Wind.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "flight/FlightDynamics.h"

namespace {

constexpr double kPi = 3.14159265358979;
constexpr double kDegToRad = kPi / 180.0;

// Each smoothing stage of the gusts follows the one before with this time
// constant; the gust is the second stage, so it is smooth and keeps a few
// seconds' memory.
constexpr double kGustTime = 1.5;
// The spread (one standard deviation, per axis) of the gust at each level,
// m/s, and the furthest it goes: three spreads.
constexpr double kGustSpread[kMaxGustLevel + 1] = {0.0, 0.8, 1.6, 2.5};
constexpr double kGustReach = 3.0;

// Skips spaces; reads a number; false if there is none.
bool ReadNumber(const char*& p, double& value) {
  while (*p == ' ' || *p == '\t') ++p;
  if (*p == '\0' || *p == ',') return false;
  // Plain decimal numbers only: no hexadecimal, no words.
  const char* q = p;
  while (std::strchr("0123456789.eE+-", *q) != nullptr && *q != '\0') ++q;
  char* end = nullptr;
  errno = 0;
  value = std::strtod(p, &end);
  if (end == p || end != q || errno == ERANGE || !std::isfinite(value)) return false;
  p = end;
  while (*p == ' ' || *p == '\t') ++p;
  return true;
}

std::uint64_t NextRandom(std::uint64_t& s) {
  s += 0x9E3779B97F4A7C15ull;
  std::uint64_t z = s;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Uniform in (0, 1).
double Uniform(std::uint64_t& s) { return (static_cast<double>(NextRandom(s) >> 11) + 0.5) / 9007199254740992.0; }

// Two independent standard normal numbers.
void Normals(std::uint64_t& s, double& a, double& b) {
  const double r = std::sqrt(-2.0 * std::log(Uniform(s)));
  const double t = 2.0 * kPi * Uniform(s);
  a = r * std::cos(t);
  b = r * std::sin(t);
}

double WindNorth(const WindSetting& w) { return -w.speed * std::cos(w.direction * kDegToRad); }
double WindEast(const WindSetting& w) { return -w.speed * std::sin(w.direction * kDegToRad); }

void MoveGusts(Wind& wind, double dt) {
  const int level = std::clamp(wind.setting.gusts, 0, kMaxGustLevel);
  if (level == 0 || !(dt > 0)) {
    if (level == 0) {
      for (auto& axis : wind.gustStage) axis[0] = axis[1] = 0;
    }
    return;
  }
  // The first stage is driven by white noise so that, alone, it would
  // spread by sqrt(2) times the level's spread; the second, following it,
  // then spreads by the level's.
  const double spread = kGustSpread[level];
  const double k = std::min(dt / kGustTime, 1.0);
  const double kick = spread * std::sqrt(2.0) * std::sqrt(2.0 * k);
  double n[2];
  Normals(wind.random, n[0], n[1]);
  for (int axis = 0; axis < 2; ++axis) {
    double* stage = wind.gustStage[axis];
    stage[0] += -stage[0] * k + kick * n[axis];
    stage[0] = std::clamp(stage[0], -kGustReach * spread * std::sqrt(2.0), kGustReach * spread * std::sqrt(2.0));
    stage[1] += (stage[0] - stage[1]) * k;
    stage[1] = std::clamp(stage[1], -kGustReach * spread, kGustReach * spread);
  }
}

// The gust taken out of the air-relative velocity: the airplane keeps its
// velocity over the ground, so the air's change is its change the other
// way round. The velocity is turned from body axes into earth axes, changed
// and turned back.
void ChangeAirVelocity(FlightVars& s, double dNorth, double dEast) {
  const double sa = std::sin(s.alpha), ca = std::cos(s.alpha);
  const double sb = std::sin(s.beta), cb = std::cos(s.beta);
  const double sphi = std::sin(s.phi), cphi = std::cos(s.phi);
  const double sthe = std::sin(s.theta), cthe = std::cos(s.theta);
  const double spsi = std::sin(s.psi), cpsi = std::cos(s.psi);
  const double U = s.vt * ca * cb, V = s.vt * sb, W = s.vt * sa * cb;

  const EarthAxes e = EarthAxesOf(sphi, cphi, sthe, cthe, spsi, cpsi);

  const double north = U * e.S1 + V * e.S3 + W * e.S6 - dNorth;
  const double east = U * e.S2 + V * e.S4 + W * e.S7 - dEast;
  const double up = U * sthe - V * e.S5 - W * e.S8;

  const double u = north * e.S1 + east * e.S2 + up * sthe;
  const double v = north * e.S3 + east * e.S4 - up * e.S5;
  const double w = north * e.S6 + east * e.S7 - up * e.S8;
  const double vt = std::sqrt(u * u + v * v + w * w);
  if (!(vt > 0.1)) return;  // too slow to say which way the air comes from
  s.vt = static_cast<float>(vt);
  s.alpha = static_cast<float>(std::atan2(w, u));
  s.beta = static_cast<float>(std::asin(std::clamp(v / vt, -1.0, 1.0)));
}

// The airspeed a flight step works with: its limits.
double UsedAirspeed(double vt) {
  if (vt > 50) return 50;
  if (vt <= 0.1) return static_cast<float>(0.1);
  return vt;
}

}  // namespace

bool ParseWind(const char* text, WindSetting& out) {
  if (text == nullptr) return false;
  const char* p = text;
  double values[3] = {0, 0, 0};
  int count = 0;
  while (true) {
    if (count == 3 || !ReadNumber(p, values[count])) return false;
    ++count;
    if (*p == '\0') break;
    if (*p != ',') return false;
    ++p;
  }
  const double speed = values[0];
  const double direction = values[1];
  const double gusts = values[2];
  if (speed < 0 || speed > kMaxWindSpeed) return false;
  if (direction < 0 || direction > 360) return false;
  if (gusts != std::floor(gusts) || gusts < 0 || gusts > kMaxGustLevel) return false;
  out.speed = speed;
  out.direction = direction == 360 ? 0 : direction;
  out.gusts = static_cast<int>(gusts);
  return true;
}

double NextWindSpeed(double speed) {
  for (double step = 2; step <= 8; step += 2)
    if (speed < step) return step;
  return 0;
}

double NextWindDirection(double direction) {
  const double next = direction + 45;
  return next >= 360 ? next - 360 : next;
}

int NextGustLevel(int gusts) { return gusts >= kMaxGustLevel || gusts < 0 ? 0 : gusts + 1; }

const char* CompassPoint(double direction) {
  static const char* const kPoints[8] = {"N", "NE", "E", "SE", "S", "SW", "W", "NW"};
  double d = std::fmod(direction, 360.0);
  if (d < 0) d += 360;
  return kPoints[static_cast<int>(std::floor((d + 22.5) / 45.0)) % 8];
}

std::string WindMessage(const WindSetting& wind) {
  char text[48];
  if (wind.speed == std::floor(wind.speed))
    std::snprintf(text, sizeof text, "Wind %d m/s from %s", static_cast<int>(wind.speed), CompassPoint(wind.direction));
  else
    std::snprintf(text, sizeof text, "Wind %.1f m/s from %s", wind.speed, CompassPoint(wind.direction));
  return text;
}

std::string GustMessage(const WindSetting& wind) { return "Gusts " + std::to_string(wind.gusts); }

void RestartWind(Wind& wind) {
  const WindSetting setting = wind.setting;
  wind = Wind{};
  wind.setting = setting;
}

void CurrentWind(const Wind& wind, double& north, double& east) {
  north = WindNorth(wind.setting) + wind.gustStage[0][1];
  east = WindEast(wind.setting) + wind.gustStage[1][1];
}

WindStep WindBeforeStep(Wind& wind, FlightState& flight, bool onGround, double dt) {
  MoveGusts(wind, dt);
  WindStep step;
  CurrentWind(wind, step.north, step.east);
  step.onGround = onGround;
  FlightVars& s = flight.state;
  step.posNorth = s.pos_x;
  step.posEast = s.pos_y;
  step.headingNorth = std::cos(s.psi);
  step.headingEast = std::sin(s.psi);

  if (onGround) {
    // The wind along the heading, positive from behind.
    const double tailwind = step.north * step.headingNorth + step.east * step.headingEast;
    if (!wind.groundSpeedValid) {
      // Touching down from a flight in wind, the speed over the ground is
      // the airspeed and the wind along the heading. A flight that starts,
      // or a wind set on the ground, takes the speed as it was in calm air:
      // over the ground, one at the airspeed's floor standing still.
      if (wind.lastGustValid)
        wind.groundSpeed = std::max(0.0, s.vt + tailwind);
      else
        wind.groundSpeed = s.vt <= 0.1f ? 0.0 : static_cast<double>(s.vt);
      wind.groundSpeedValid = true;
    }
    s.vt = static_cast<float>(wind.groundSpeed - tailwind);
    step.usedAirspeed = UsedAirspeed(s.vt);
    wind.lastGustValid = false;
  } else {
    const double gust[2] = {wind.gustStage[0][1], wind.gustStage[1][1]};
    if (wind.lastGustValid && (gust[0] != wind.lastGust[0] || gust[1] != wind.lastGust[1]))
      ChangeAirVelocity(s, gust[0] - wind.lastGust[0], gust[1] - wind.lastGust[1]);
    wind.lastGust[0] = gust[0];
    wind.lastGust[1] = gust[1];
    wind.lastGustValid = true;
    wind.groundSpeedValid = false;
  }
  return step;
}

void WindAfterStep(Wind& wind, const WindStep& step, FlightState& flight, double dt) {
  FlightVars& s = flight.state;
  if (!step.onGround) {
    s.pos_x = static_cast<float>(s.pos_x + step.north * dt);
    s.pos_y = static_cast<float>(s.pos_y + step.east * dt);
    return;
  }
  // On the wheels: the path is the flight model's, run at the speed over
  // the ground instead of the airspeed; standing still it stays put, and it
  // never rolls backwards or sideways with the wind.
  const double scale = wind.groundSpeed / step.usedAirspeed;
  s.pos_x = static_cast<float>(step.posNorth + (s.pos_x - step.posNorth) * scale);
  s.pos_y = static_cast<float>(step.posEast + (s.pos_y - step.posEast) * scale);
  wind.groundSpeed = std::max(0.0, wind.groundSpeed + static_cast<double>(flight.rates.vt) * dt);
}
