// Turbulence: the Dryden model of atmospheric turbulence near the ground as
// digital filters, stepped by the distance the airplane flies through the
// air. Three linear gust components, along the mean wind, across it and
// vertical, and the three rotational ones the airplane meets along its
// path (roll from the spanwise change of the vertical gust, pitch from its
// change along the path, yaw from the change of the side gust).
#pragma once

#include <cstdint>

// The model's figures at one height: the spreads (one standard deviation)
// of the three linear components, m/s, their length scales, m, and the
// spread of the roll gust, rad/s.
struct TurbulenceFigures {
  double sigmaU = 0, sigmaV = 0, sigmaW = 0;
  double lengthU = 1, lengthV = 1, lengthW = 1;
  double sigmaP = 0;
};

// The figures for gust level 0 .. 3 in a wind of `windAt6m` m/s measured
// at 6.1 m (20 ft), at `height` m, for an airplane of `span` m. Level 0 or
// no wind: all spreads 0. Heights are taken between 3 m and 300 m.
TurbulenceFigures TurbulenceFiguresAt(int level, double windAt6m, double height, double span);

// The filters' memory. The linear components are kept at unit spread and
// scaled by the figures of the moment, so a change of height or wind
// changes the strength at once and the shape smoothly.
struct TurbulenceState {
  double u = 0;                 // along the wind: one first-order stage
  double v[2] = {}, w[2] = {};  // across and vertical: two stages each
  double p = 0;                 // roll gust, unit spread
  double av = 1, aw = 1;        // the two-stage filters' factors of the last step
  double q = 0, r = 0;          // pitch and yaw gusts, rad/s
  // The gust of the previous step in earth axes (north, east, up), m/s,
  // for the rates along the path.
  double last[3] = {};
  bool lastValid = false;
};

// What the turbulence gives at this moment: the gust in earth axes (north,
// east, up), m/s, and in the turbulence's own axes, and the rotational
// gust rates about the airplane's body axes, rad/s.
struct Gust {
  double north = 0, east = 0, up = 0;
  double along = 0, across = 0, vertical = 0;
  double p = 0, q = 0, r = 0;
};

// Steps the filters by the distance `airspeed` * `dt` flown through the
// air, drawing two pairs of normal numbers from `random`. `windFrom` is the
// direction the wind blows from (radians, 0 north, clockwise), `heading`
// the airplane's (the same), `span` its wing span in m.
Gust StepTurbulence(TurbulenceState& state, const TurbulenceFigures& figures, std::uint64_t& random, double airspeed,
                    double dt, double windFrom, double heading, double span);

// The gust that the state holds, without stepping (rates as last stepped).
Gust CurrentGust(const TurbulenceState& state, const TurbulenceFigures& figures, double windFrom);
