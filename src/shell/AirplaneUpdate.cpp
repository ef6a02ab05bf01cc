#include "shell/AirplaneUpdate.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine3d/Scene.h"
#include "flight/FlightDynamics.h"
#include "flight/FlightState.h"
#include "flight/GroundRoll.h"
#include "flight/Wind.h"
#include "platform/dos/Truncate.h"
#include "shell/SimState.h"
#include "shell/Windsock.h"
#include "sound/Sound.h"

namespace {

constexpr double kPi = 3.14159265358979;
constexpr double kTwoPi = 2.0 * kPi;
constexpr double kLevelStep = 0.05;  // radians per update

Angle ToTenths(double radians) { return pc::TruncToInt16(radians * kRadToTenths); }

// Metres of the flight model to a world coordinate in 64-bit Fixed,
// rounded; the world ends at kWideReach (16.7 km), where the airplane is
// held.
std::int64_t ToWorld(double metres) {
  const double raw = metres * 250.0 * 65536.0 + 0.5;
  if (!(raw > -static_cast<double>(kWideReach))) return -kWideReach;
  if (!(raw < static_cast<double>(kWideReach))) return kWideReach;
  return static_cast<std::int64_t>(raw);
}

void Restart(Object& airplane) {
  SetIdentity(airplane.matrix);
  SetWorldPosition(airplane, airplane.startPosition);
  sim.requests.restart = 0;
  flightState = FlightState{};
  FlightVars& s = flightState.state;
  s.vt = 0;
  s.pos_z = static_cast<float>((-static_cast<int>(ModelLowestY)) / 250 + 0.01);
  s.pos_x = kStartNorth;
  s.psi = StartHeading(sim.wind.setting);
  RestartWind(sim.wind);
  RestartGroundRoll(airplaneUpdate.groundRoll);
  StartWindsock(s.psi);
}

// The extent along the model's length of the vertices that the placement of
// the previous update put below the contact height.
void FindGroundContact(const Object& airplane) {
  airplaneUpdate.contactMin = 0;
  airplaneUpdate.contactMax = 0;
  const std::size_t n = std::min({static_cast<std::size_t>(std::max<int>(airplane.vertexCount, 0)),
                                  airplane.vertices.size(), airplane.WorldVertices.size()});
  for (std::size_t i = 0; i < n; ++i) {
    if (airplane.WorldVertices[i].y < kContactHeight) {
      const auto z = static_cast<std::int16_t>(airplane.vertices[i].z >> 16);
      airplaneUpdate.contactMin = std::min(airplaneUpdate.contactMin, z);
      airplaneUpdate.contactMax = std::max(airplaneUpdate.contactMax, z);
    }
  }
}

// Brings bank and pitch a step towards level; clears the one-shot request
// once both are within a step of it.
void AutoLevel(FlightVars& s) {
  if (s.phi > 0) s.phi = static_cast<float>(s.phi - kLevelStep);
  if (s.theta > 0) s.theta = static_cast<float>(s.theta - kLevelStep);
  if (s.phi < 0) s.phi = static_cast<float>(s.phi + kLevelStep);
  if (s.theta < 0) s.theta = static_cast<float>(s.theta + kLevelStep);
  if (-kLevelStep < s.theta && s.theta < kLevelStep && -kLevelStep < s.phi && s.phi < kLevelStep)
    sim.requests.level = 0;
}

void WrapAngles(FlightVars& s) {
  if (s.phi > kTwoPi) s.phi = static_cast<float>(s.phi - kTwoPi);
  if (s.psi > kTwoPi) s.psi = static_cast<float>(s.psi - kTwoPi);
  if (s.theta > kTwoPi) s.theta = static_cast<float>(s.theta - kTwoPi);
  if (s.phi < -kTwoPi) s.phi = static_cast<float>(s.phi + kTwoPi);
  if (s.psi < -kTwoPi) s.psi = static_cast<float>(s.psi + kTwoPi);
  if (s.theta < -kTwoPi) s.theta = static_cast<float>(s.theta + kTwoPi);
}

bool AllFinite(const FlightVars& v) {
  for (std::size_t i = 0; i < FlightVars::kCount; ++i)
    if (!std::isfinite(v[i])) return false;
  return true;
}

// A step whose state or rates are no longer numbers: the flight model's
// values have driven it out of range. The state goes back to that of the
// step before, so nothing that is not a number is drawn or shown, and the
// flight ends as a crash does; the pilot is told once a run.
void OutOfRange(const FlightState& before) {
  flightState = before;
  sim.requests.restart = 1;
  if (!airplaneUpdate.outOfRangeReported) {
    airplaneUpdate.outOfRangeReported = 1;
    std::fprintf(stderr, "%s: the flight model's values drove the flight out of range; the flight starts again\n",
                 airplaneUpdate.flightModelFile.c_str());
    std::fflush(stderr);
  }
}

// On the ground the airplane lies upright or on its back.
void SettleRoll(FlightVars& s) {
  if (kPi / 2 < s.phi && s.phi < 3 * kPi / 2)
    s.phi = static_cast<float>(kPi);
  else if (-3 * kPi / 2 < s.phi && s.phi < -kPi / 2)
    s.phi = static_cast<float>(-kPi);
  else
    s.phi = 0;
}

// The pilot's controls as the flight model's inputs; the aileron goes in
// negated.
void TakeControls(const PilotControls& controls, FlightState& flight) {
  flight.aileronInput = -controls.aileron;
  flight.rudderInput = controls.rudder;
  flight.elevatorInput = controls.elevator;
  flight.throttleInput = controls.throttle;
}

}  // namespace

AirplaneUpdateState airplaneUpdate;

void ResetAirplaneUpdate() { airplaneUpdate = AirplaneUpdateState{}; }

void UpdateAirplane(Object& airplane) {
  if (sim.requests.restart) {
    Restart(airplane);
    return;
  }
  FindGroundContact(airplane);

  TakeControls(sim.controls, flightState);

  FlightVars& s = flightState.state;
  if (sim.requests.level || sim.requests.instructor) AutoLevel(s);

  const GroundContact ground{airplaneUpdate.contactMin, airplaneUpdate.contactMax, airplaneUpdate.onGround,
                             ModelLowestY};
  const FlightState before = flightState;
  const double dt = sim.frameTime / 2000000.0;
  if (WindCalm(sim.wind)) {
    // Calm: the flight model alone, and the wind starts afresh when set.
    WindCalmStep(sim.wind, flightState);
    RestartGroundRoll(airplaneUpdate.groundRoll);
    FlightStep(dt, flightState, ground, flightParams);
  } else {
    StepInWind(sim.wind, airplaneUpdate.groundRoll, flightState, ground, dt, flightParams);
  }
  if (!AllFinite(s) || !AllFinite(flightState.rates)) {
    OutOfRange(before);
    return;
  }
  WrapAngles(s);
  sim.plane.airspeed = s.vt;

  Matrix& m = airplane.matrix;
  SetRotation(m, 0, 0, ToTenths(-s.phi));
  RotateX(m, ToTenths(-s.theta));
  RotateY(m, ToTenths(-s.psi));
  const WideVector position(ToWorld(-s.pos_y), ToWorld(s.pos_z), ToWorld(s.pos_x));
  SetWorldPosition(airplane, position);

  // The shadow pitches the other way; roll and heading are the same.
  airplaneUpdate.shadowMatrix = m;
  airplaneUpdate.shadowFar = airplane.far;
  airplaneUpdate.shadowFarPosition = airplane.farPosition;
  SetRotation(airplaneUpdate.shadowMatrix, 0, 0, ToTenths(-s.phi));
  RotateX(airplaneUpdate.shadowMatrix, ToTenths(s.theta));
  RotateY(airplaneUpdate.shadowMatrix, ToTenths(-s.psi));

  sim.plane.world.x = static_cast<double>(position.x) / 65536.0;
  sim.plane.world.y = static_cast<double>(position.y) / 65536.0;
  sim.plane.world.z = static_cast<double>(position.z) / 65536.0;

  const bool contact = airplaneUpdate.contactMin != 0 || airplaneUpdate.contactMax != 0;
  if (!airplaneUpdate.onGround && contact) airplaneUpdate.bumpCount = 5;
  airplaneUpdate.onGround = contact ? 1 : 0;
  if (contact) {
    if (flightState.rates.pos_z < kCrashSinkRate) sim.requests.restart = 1;
    // Rolling in wind the crosswind may hold a wing up; touching down, and
    // in calm air, the airplane lies level.
    const bool rollingInWind = !WindCalm(sim.wind) && ground.onGround;
    if (!rollingInWind || std::fabs(s.phi) > kPi / 2) SettleRoll(s);
  }

  if (airplaneUpdate.bumpCount > 0) {
    --airplaneUpdate.bumpCount;
    if (sim.choices.soundChoice != kSoundNone) Bump(airplaneUpdate.bumpCount);
  }
}

void UpdateShadow(Object& shadow) {
  shadow.matrix = airplaneUpdate.shadowMatrix;
  // The airplane's height and distance in 64 bits: they may lie beyond a
  // Fixed's reach. At any height k is at most 1.0.
  const WideVector airplane =
      airplaneUpdate.shadowFar ? airplaneUpdate.shadowFarPosition : WideVector(airplaneUpdate.shadowMatrix[3]);
  const auto k = static_cast<Fixed>(WideDiv(IntToFixed(200), airplane.y + IntToFixed(200)));
  Matrix scale = {{Vector(k, 0, 0, 0), Vector(0, k, 0, 0), Vector(0, 0, k, 0), Vector(0, 0, 0, kFixedOne)}};
  Matrix result;  // identity: MatrixMultiply leaves its column 3 alone
  MatrixMultiply(shadow.matrix, scale, result);
  shadow.matrix = result;
  SetWorldPosition(shadow, WideVector(WideMul(airplane.x, k), IntToFixed((-static_cast<int>(ModelLowestY)) / 2),
                                      WideMul(airplane.z, k)));
}

void InstallObjectUpdates() {
  airplaneUpdateProc = UpdateAirplane;
  shadowUpdateProc = UpdateShadow;
}
