// Thermals: columns of rising air over the field, each ringed by sinking
// air, drifting with the wind, born and fading over minutes. Each of a few
// places in the sky holds one thermal after another; what each one is
// (where it is born, how strong and wide it is, how long it lives) comes
// from the air's seeded stream, so the sky is a fixed function of the
// flight's time and every flight meets the same thermals.
#pragma once

#include <cstdint>

inline constexpr int kMaxThermalLevel = 3;
inline constexpr int kThermalSlots = 3;

// One thermal at one moment: its centre over the ground (m north and east
// of the pilot), its radius (m; the air rises out to 0.84 of it and sinks
// in a ring around that, most at 1.1 of it), the rise at its centre at
// full life (m/s) and how far it is through being born or fading (0 .. 1;
// 1 in its prime).
struct Thermal {
  double north = 0, east = 0;
  double radius = 0;
  double strength = 0;
  double life = 0;
};

// Thermal `slot` (0 .. kThermalSlots - 1) of level 1 .. 3 at `time` s of
// the flight, drifting with the wind `driftNorth`, `driftEast` m/s. Level
// 0 or a slot between two thermals: life 0.
Thermal ThermalAt(int level, int slot, double time, double driftNorth, double driftEast, std::uint64_t seed);

// The rise of the air of one thermal at a point (m north, east, height
// above the ground), m/s, negative where it sinks.
double ThermalRise(const Thermal& thermal, double north, double east, double height);

// The rise at a radius r from the centre of a thermal of radius R and
// centre rise w, at full height and life: w (1 - 2 x) exp(-x) with
// x = (r/R)^4, a broad core with a ring of sink around it. It carries as
// much air down around the core as up in it.
double ThermalProfile(double r, double radius, double strength);

// The rise of all thermals of a level at a point and time, m/s.
double ThermalLift(int level, double time, double driftNorth, double driftEast, std::uint64_t seed, double north,
                   double east, double height);
