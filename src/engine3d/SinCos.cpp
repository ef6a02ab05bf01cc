/*
 * Reads both values from a quarter-turn cosine table, with index and signs chosen by quadrant.
 * Angle 1200 gives -t[600] as cosine and t[300] as sine.
 */
#include "engine3d/SinCos.h"

#include "engine3d/CosTable.h"

void SinCos(Angle angle, Fixed& cosine, Fixed& sine) {
  int a = angle;
  while (a < 0) a += 3600;
  while (a > 3600) a -= 3600;

  const auto& t = CosTable;
  if (a <= 900) {
    cosine = t[a];
    sine = t[900 - a];
  } else if (a <= 1800) {
    cosine = -t[1800 - a];
    sine = t[a - 900];
  } else if (a < 2700) {
    cosine = -t[a - 1800];
    sine = -t[2700 - a];
  } else {
    cosine = t[3600 - a];
    sine = -t[a - 2700];
  }
}
