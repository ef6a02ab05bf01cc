// 4 x 4 fixed-point matrices for row vectors: a point p = (x, y, z, 1) is
// transformed as p * M. Rows 0 to 2 hold the images of the x, y and z axes,
// row 3 the translation. Column 3 is only ever written by SetIdentity and
// cleared (rows 0 to 2) by SetRotation.
#pragma once

#include <cassert>

#include "engine3d/Fixed.h"
#include "engine3d/SinCos.h"
#include "engine3d/Vector.h"

struct Matrix {
  Vector row[4] = {Vector(kFixedOne, 0, 0, 0), Vector(0, kFixedOne, 0, 0), Vector(0, 0, kFixedOne, 0),
                   Vector(0, 0, 0, kFixedOne)};

  // M[r][c] is field c of row r.
  constexpr Vector& operator[](int r) { return row[r]; }
  constexpr const Vector& operator[](int r) const { return row[r]; }

  friend constexpr bool operator==(const Matrix&, const Matrix&) = default;
};

// out.x, out.y, out.z = (v.x, v.y, v.z, 1) * m; out.w is left as it was.
// Each product is rounded on its own, the sums wrap. out must not be v.
// Inline: the renderer calls it for every vertex of every object.
inline void TransformPoint(const Matrix& m, const Vector& v, Vector& out) {
  assert(&out != &v);
  auto column = [&v](Fixed a, Fixed b, Fixed c, Fixed t) {
    return FixedAdd(FixedAdd(FixedAdd(FixedMul(a, v.x), FixedMul(b, v.y)), FixedMul(c, v.z)), t);
  };
  const Vector& r0 = m.row[0];
  const Vector& r1 = m.row[1];
  const Vector& r2 = m.row[2];
  const Vector& t = m.row[3];
  out.x = column(r0.x, r1.x, r2.x, t.x);
  out.y = column(r0.y, r1.y, r2.y, t.y);
  out.z = column(r0.z, r1.z, r2.z, t.z);
}

// (v.x, v.y, v.z) * rows 0 to 2 of m, plus t, in 64 bits: each product
// rounded as FixedMul rounds it, the sums exact. Where TransformPoint with t
// as row 3 stays within a Fixed it gives the same numbers; beyond, these do
// not wrap. Coordinates within kWideReach.
template <typename Point>
inline WideVector TransformWide(const Matrix& m, const Point& v, const WideVector& t) {
  auto column = [&v](Fixed a, Fixed b, Fixed c, std::int64_t s) {
    return WideMul(a, v.x) + WideMul(b, v.y) + WideMul(c, v.z) + s;
  };
  const Vector& r0 = m.row[0];
  const Vector& r1 = m.row[1];
  const Vector& r2 = m.row[2];
  return WideVector(column(r0.x, r1.x, r2.x, t.x), column(r0.y, r1.y, r2.y, t.y), column(r0.z, r1.z, r2.z, t.z));
}

// out = a * b over the affine part: a point transformed by out is transformed
// by a, then by b. Column 3 of out is not written. out must be neither a nor b.
void MatrixMultiply(const Matrix& a, const Matrix& b, Matrix& out);

// All sixteen elements: 1.0 on the diagonal, 0 elsewhere.
void SetIdentity(Matrix& m);

// m := m * R, R the turn about the x, y or z axis by the angle; row 3 and
// column 3 are left as they are.
void RotateX(Matrix& m, Angle angle);
void RotateY(Matrix& m, Angle angle);
void RotateZ(Matrix& m, Angle angle);

// Rebuilds rows 0 to 2 from three angles (row 3 is kept, column 3 of rows
// 0 to 2 cleared): the transpose of RotX(a) * RotY(b) * RotZ(c).
void SetRotation(Matrix& m, Angle a, Angle b, Angle c);
