// A point or direction of the 3D engine: four Fixed values x, y, z, w.
// A point has w = 1.0; no operation of the engine reads w.
#pragma once

#include <cstdint>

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

// A point in 64-bit Fixed: the scale of Fixed (65536 to the model unit)
// without its end at +-32768 units (131 m). The world and view positions of
// an object far from the pilot need it; within a Fixed's reach the values
// are exactly those of the Fixed arithmetic.
struct WideVector {
  std::int64_t x = 0;
  std::int64_t y = 0;
  std::int64_t z = 0;

  constexpr WideVector() = default;
  constexpr WideVector(std::int64_t x_, std::int64_t y_, std::int64_t z_) : x(x_), y(y_), z(z_) {}
  constexpr WideVector(const Vector& v) : x(v.x), y(v.y), z(v.z) {}  // NOLINT: a Fixed point widens as it is

  friend constexpr bool operator==(const WideVector&, const WideVector&) = default;
  // Equal to a Vector with the same x, y and z (its w aside).
  friend constexpr bool operator==(const WideVector& a, const Vector& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
  }
};
