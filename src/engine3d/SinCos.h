// Table-driven sine and cosine of angles in tenths of a degree.
#pragma once

#include <cstdint>

#include "engine3d/Fixed.h"

// An angle: tenths of a degree, 3600 to the full turn.
using Angle = std::int16_t;

// Writes the cosine of the angle to cosine and its sine to sine. Any angle is
// accepted; it is folded into 0..3600 first (3600 gives the values of 0).
void SinCos(Angle angle, Fixed& cosine, Fixed& sine);
