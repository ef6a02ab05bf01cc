// A point or direction of the 3D engine: four Fixed values x, y, z, w.
// A point has w = 1.0; no operation of the engine reads w.
#pragma once

#include "engine3d/Fixed.h"

struct Vector {
  Fixed x = 0;
  Fixed y = 0;
  Fixed z = 0;
  Fixed w = kFixedOne;

  constexpr Vector() = default;
  constexpr Vector(Fixed x_, Fixed y_, Fixed z_) : x(x_), y(y_), z(z_), w(kFixedOne) {}
  constexpr Vector(Fixed x_, Fixed y_, Fixed z_, Fixed w_) : x(x_), y(y_), z(z_), w(w_) {}

  // Field c of the vector: 0 x, 1 y, 2 z, 3 w.
  constexpr Fixed& operator[](int c) {
    switch (c) {
      case 0: return x;
      case 1: return y;
      case 2: return z;
      default: return w;
    }
  }
  constexpr Fixed operator[](int c) const {
    switch (c) {
      case 0: return x;
      case 1: return y;
      case 2: return z;
      default: return w;
    }
  }

  friend constexpr bool operator==(const Vector&, const Vector&) = default;
};
