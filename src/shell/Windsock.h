// The windsock on the field near the pilot: a pole with a sock striped red and yellow
// that points downwind, stands out stiff in a strong wind, hangs limp in a
// light one and swings with the gusts. It joins the scene's display list
// the first time the wind is set and stays hidden while the air is calm; a
// calm run never has it.
#pragma once

#include "engine3d/Object.h"

// Where it stands: 25 m north of the pilot and 4 m out along the runway
// the way the flight takes off (east, or west when it starts heading
// west), so that it shows beside the airplane on the start line, m.
inline constexpr double kWindsockNorth = 25.0;
inline constexpr double kWindsockOut = 4.0;
// The pole's height and the sock's length, m.
inline constexpr double kWindsockPole = 3.5;
inline constexpr double kWindsockLength = 2.0;
// The wind at the sock that holds it out straight, m/s (a set wind of about
// 8 m/s at the reference height); below it the sock hangs.
inline constexpr double kWindsockFull = 6.5;
// How quickly the sock follows the wind, s.
inline constexpr double kWindsockLag = 0.4;

// What the sock shows: the way it points (rad from north, towards which
// the wind blows) and how far it stands out (0 hanging, 1 straight out).
struct WindsockState {
  Object* object = nullptr;
  double towardsNorth = 0, towardsEast = 0;  // the wind the sock feels, m/s
  bool felt = false;
  // The way the flight took off at its start: 1 east, -1 west.
  int side = 1;
};
extern WindsockState windsock;

// Called by the frame pass before the objects are prepared: with the wind
// set, builds the windsock and links it into the display list once.
void KeepWindsock();
// The sock's direction (rad, 0 north, 90 degrees east: where it points)
// and how far it stands out (0 .. 1), from the wind it feels.
double WindsockBearing();
double WindsockExtension();
// As at program start (the scene is emptied beside it).
void ResetWindsock();
// A flight starts with this heading: the sock takes up the wind afresh and
// stands on that side of the field.
void StartWindsock(float heading);
