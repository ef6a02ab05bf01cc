#include "flight/Wind.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "flight/Angles.h"
#include "flight/FlightDynamics.h"
#include "flight/FlightParams.h"

namespace {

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

double WindNorth(const WindSetting& w) { return -w.speed * std::cos(w.direction * kDegToRad); }
double WindEast(const WindSetting& w) { return -w.speed * std::sin(w.direction * kDegToRad); }

// The height at which the turbulence's intensity is read off the wind.
constexpr double kTurbulenceWindHeight = 6.096;  // 20 ft

int GustLevel(const Wind& wind) { return std::clamp(wind.setting.gusts, 0, kMaxGustLevel); }
int ThermalLevel(const Wind& wind) { return std::clamp(wind.setting.thermals, 0, kMaxThermalLevel); }

// The turbulence's figures at `height` for an airplane of `wingSpan` m.
TurbulenceFigures FiguresAt(const Wind& wind, double height, double wingSpan) {
  return TurbulenceFiguresAt(GustLevel(wind), wind.setting.speed * WindProfile(kTurbulenceWindHeight), height,
                             wingSpan);
}

// Moves the gusts on by a step of dt at `airspeed` and `height` for an
// airplane of `wingSpan` m; none without a gust level.
Gust MoveGusts(Wind& wind, double airspeed, double height, double heading, double wingSpan, double dt) {
  if (GustLevel(wind) == 0 || !(dt > 0)) {
    if (GustLevel(wind) == 0) {
      wind.turbulence = TurbulenceState{};
      wind.figures = TurbulenceFigures{};
    }
    return CurrentGust(wind.turbulence, wind.figures, wind.setting.direction * kDegToRad);
  }
  wind.figures = FiguresAt(wind, height, wingSpan);
  return StepTurbulence(wind.turbulence, wind.figures, wind.random, airspeed, dt, wind.setting.direction * kDegToRad,
                        heading, wingSpan);
}

// The air at a point: the set wind by the gradient, the gust and the
// thermals.
AirVelocity AirWith(const Wind& wind, const Gust& gust, double north, double east, double height) {
  AirVelocity a;
  const double k = WindProfile(height);
  const double wn = WindNorth(wind.setting) * k, we = WindEast(wind.setting) * k;
  a.north = wn + gust.north;
  a.east = we + gust.east;
  a.up = gust.up;
  if (ThermalLevel(wind) > 0)
    a.up += ThermalLift(ThermalLevel(wind), wind.time, wn, we, kGustSeed, north, east, height);
  return a;
}

// The change of the air taken out of the air-relative velocity: the
// airplane keeps its velocity over the ground, so the air's change is its
// change the other way round. The velocity is turned from body axes into
// earth axes, changed and turned back.
void ChangeAirVelocity(FlightVars& s, double dNorth, double dEast, double dUp) {
  const double sa = std::sin(s.alpha), ca = std::cos(s.alpha);
  const double sb = std::sin(s.beta), cb = std::cos(s.beta);
  const double sphi = std::sin(s.phi), cphi = std::cos(s.phi);
  const double sthe = std::sin(s.theta), cthe = std::cos(s.theta);
  const double spsi = std::sin(s.psi), cpsi = std::cos(s.psi);
  const double U = s.vt * ca * cb, V = s.vt * sb, W = s.vt * sa * cb;

  const EarthAxes e = EarthAxesOf(sphi, cphi, sthe, cthe, spsi, cpsi);

  const double north = U * e.S1 + V * e.S3 + W * e.S6 - dNorth;
  const double east = U * e.S2 + V * e.S4 + W * e.S7 - dEast;
  const double up = U * sthe - V * e.S5 - W * e.S8 - dUp;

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
  double values[4] = {0, 0, 0, 0};
  int count = 0;
  while (true) {
    if (count == 4 || !ReadNumber(p, values[count])) return false;
    ++count;
    if (*p == '\0') break;
    if (*p != ',') return false;
    ++p;
  }
  const double speed = values[0];
  const double direction = values[1];
  const double gusts = values[2];
  const double thermals = values[3];
  if (speed < 0 || speed > kMaxWindSpeed) return false;
  if (direction < 0 || direction > 360) return false;
  if (gusts != std::floor(gusts) || gusts < 0 || gusts > kMaxGustLevel) return false;
  if (thermals != std::floor(thermals) || thermals < 0 || thermals > kMaxThermalLevel) return false;
  out.speed = speed;
  out.direction = direction == 360 ? 0 : direction;
  out.gusts = static_cast<int>(gusts);
  out.thermals = static_cast<int>(thermals);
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

int NextThermalLevel(int thermals) { return thermals >= kMaxThermalLevel || thermals < 0 ? 0 : thermals + 1; }

double WindProfile(double height) {
  const double z = std::clamp(height, kLowestProfileHeight, kProfileTop);
  return std::log(z / kRoughnessLength) / std::log(kReferenceHeight / kRoughnessLength);
}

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

std::string ThermalMessage(const WindSetting& wind) { return "Thermals " + std::to_string(wind.thermals); }

void RestartWind(Wind& wind) {
  const WindSetting setting = wind.setting;
  wind = Wind{};
  wind.setting = setting;
}

void WindCalmStep(Wind& wind, FlightState& flight) {
  wind.groundSpeedValid = false;
  wind.lastGustValid = false;
  for (double& rate : flight.gustRates) rate = 0;
}

AirVelocity AirAt(const Wind& wind, double north, double east, double height) {
  const Gust gust =
      CurrentGust(wind.turbulence, FiguresAt(wind, height, flightParams.WingSpan), wind.setting.direction * kDegToRad);
  return AirWith(wind, gust, north, east, height);
}

AirRates GustRates(const Wind& wind) {
  const Gust gust = CurrentGust(wind.turbulence, wind.figures, wind.setting.direction * kDegToRad);
  return {gust.p, gust.q, gust.r};
}

void CurrentWind(const Wind& wind, double& north, double& east) {
  const AirVelocity a = AirAt(wind, 0, 0, kReferenceHeight);
  north = a.north;
  east = a.east;
}

WindStep WindBeforeStep(Wind& wind, FlightState& flight, bool onGround, double wingSpan, double dt) {
  FlightVars& s = flight.state;
  if (dt > 0) wind.time += dt;
  const Gust gust = MoveGusts(wind, s.vt, s.pos_z, s.psi, wingSpan, dt);
  const AirVelocity air = AirWith(wind, gust, s.pos_x, s.pos_y, s.pos_z);
  WindStep step;
  step.north = air.north;
  step.east = air.east;
  step.onGround = onGround;
  step.posNorth = s.pos_x;
  step.posEast = s.pos_y;
  step.headingNorth = std::cos(s.psi);
  step.headingEast = std::sin(s.psi);

  if (onGround) {
    for (double& rate : flight.gustRates) rate = 0;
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
    step.up = air.up;
    const double now[3] = {air.north, air.east, air.up};
    if (wind.lastGustValid && (now[0] != wind.lastAir[0] || now[1] != wind.lastAir[1] || now[2] != wind.lastAir[2]))
      ChangeAirVelocity(s, now[0] - wind.lastAir[0], now[1] - wind.lastAir[1], now[2] - wind.lastAir[2]);
    for (int i = 0; i < 3; ++i) wind.lastAir[i] = now[i];
    wind.lastGustValid = true;
    wind.groundSpeedValid = false;
    flight.gustRates[0] = gust.p;
    flight.gustRates[1] = gust.q;
    flight.gustRates[2] = gust.r;
  }
  return step;
}

void WindAfterStep(Wind& wind, const WindStep& step, FlightState& flight, double dt) {
  FlightVars& s = flight.state;
  if (!step.onGround) {
    s.pos_x = static_cast<float>(s.pos_x + step.north * dt);
    s.pos_y = static_cast<float>(s.pos_y + step.east * dt);
    s.pos_z = static_cast<float>(s.pos_z + step.up * dt);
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
