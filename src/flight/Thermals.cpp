#include "flight/Thermals.h"

#include <algorithm>
#include <cmath>

#include "flight/AirRandom.h"

namespace {

constexpr double kTwoPi = 6.28318530717958;

// Each slot holds one thermal after another, one every cycle; a thermal
// lives part of its cycle, is born over its first minute and fades over
// its last, and the slot is empty for the rest.
constexpr double kCycle[kThermalSlots] = {420, 510, 600};
constexpr double kShortestLife = 0.6;  // parts of the cycle
constexpr double kLongestLife = 0.9;
constexpr double kBirth = 60;  // s, and as long to fade
// The first thermal of slot 0 is in its prime from the flight's start, so
// a flight begins with a thermal to find.
constexpr double kFirstAge = 90;  // s into its life at time 0
// Where thermals are born: within this distance of the pilot, m, moved
// upwind by half the way they drift in their life, so they drift over the
// field.
constexpr double kFieldRadius = 250;
constexpr double kSmallestRadius = 90, kLargestRadius = 130;  // m
// The rise at the core per level, m/s, and how much one thermal differs
// from the next (a part of it, either way); slot 0's first thermal has the
// level's own.
constexpr double kStrength[kMaxThermalLevel + 1] = {0, 2.5, 3.5, 4.5};
constexpr double kStrengthSpread = 0.2;
// Near the ground a thermal has not yet gathered its strength: it grows as
// the cube root of the height up to this height, m. Above kTop it fades
// out over kTopFade m.
constexpr double kFullHeight = 30;
constexpr double kTop = 800, kTopFade = 200;

double Smooth(double x) {
  x = std::clamp(x, 0.0, 1.0);
  return x * x * (3 - 2 * x);
}

// The seed of life `k` of slot `slot`.
std::uint64_t LifeSeed(std::uint64_t seed, int slot, std::int64_t k) {
  std::uint64_t s = seed ^ (0xD1B54A32D192ED03ull * static_cast<std::uint64_t>(slot + 1));
  s ^= 0x8CB92BA72F3D8DD7ull * static_cast<std::uint64_t>(k);
  air::NextRandom(s);
  return s;
}

}  // namespace

Thermal ThermalAt(int level, int slot, double time, double driftNorth, double driftEast, std::uint64_t seed) {
  Thermal t;
  if (level <= 0 || slot < 0 || slot >= kThermalSlots || !std::isfinite(time)) return t;
  level = std::min(level, kMaxThermalLevel);
  const double cycle = kCycle[slot];
  // Slot 0's first life starts kFirstAge before the flight; the others'
  // cycles start at a point of their own.
  std::uint64_t first = LifeSeed(seed, slot, -1);
  const double offset = slot == 0 ? -kFirstAge : -cycle * air::Uniform(first);
  const auto k = static_cast<std::int64_t>(std::floor((time - offset) / cycle));
  std::uint64_t s = LifeSeed(seed, slot, k);
  const double lifeLength = cycle * (kShortestLife + (kLongestLife - kShortestLife) * air::Uniform(s));
  // Slot 0's first life starts with its cycle; the others start somewhere
  // in what the cycle leaves.
  const double delay = slot == 0 && k == 0 ? 0 : (cycle - lifeLength) * air::Uniform(s);
  const double born = offset + static_cast<double>(k) * cycle + delay;
  const double age = time - born;
  const double bearing = kTwoPi * air::Uniform(s);
  const double distance = kFieldRadius * std::sqrt(air::Uniform(s));
  t.radius = kSmallestRadius + (kLargestRadius - kSmallestRadius) * air::Uniform(s);
  t.strength = kStrength[level] * (1 + kStrengthSpread * (2 * air::Uniform(s) - 1));
  if (slot == 0 && k == 0) t.strength = kStrength[level];
  if (age < 0 || age > lifeLength) return Thermal{};
  t.life = Smooth(age / kBirth) * Smooth((lifeLength - age) / kBirth);
  const double half = lifeLength / 2;
  t.north = distance * std::cos(bearing) + driftNorth * (age - half);
  t.east = distance * std::sin(bearing) + driftEast * (age - half);
  return t;
}

double ThermalProfile(double r, double radius, double strength) {
  if (!(radius > 0)) return 0;
  const double x2 = r * r / (radius * radius);
  const double x = x2 * x2;
  if (x > 40) return 0;
  return strength * (1 - 2 * x) * std::exp(-x);
}

double ThermalRise(const Thermal& t, double north, double east, double height) {
  if (!(t.life > 0) || !(height > 0)) return 0;
  const double grown = std::cbrt(std::min(height / kFullHeight, 1.0));
  const double top = 1 - Smooth((height - kTop) / kTopFade);
  const double r = std::hypot(north - t.north, east - t.east);
  return ThermalProfile(r, t.radius, t.strength) * t.life * grown * top;
}

double ThermalLift(int level, double time, double driftNorth, double driftEast, std::uint64_t seed, double north,
                   double east, double height) {
  double rise = 0;
  if (level <= 0) return rise;
  for (int slot = 0; slot < kThermalSlots; ++slot)
    rise += ThermalRise(ThermalAt(level, slot, time, driftNorth, driftEast, seed), north, east, height);
  return rise;
}
