/*
 * Composes and turns affine matrices in fixed point. The three axis turns build on the axes a
 * matrix already holds, while SetRotation discards them and starts afresh. All of them leave the
 * translation alone.
 */
#include "engine3d/Matrix.h"

#include <cassert>

void MatrixMultiply(const Matrix& a, const Matrix& b, Matrix& out) {
  // Elements of a and b are still read after the first ones of out are written.
  assert(&out != &a && &out != &b);
  for (int c = 0; c < 3; ++c) {
    for (int r = 0; r < 4; ++r) {
      Fixed sum = FixedMul(a[r][0], b[0][c]);
      sum = FixedAdd(sum, FixedMul(a[r][1], b[1][c]));
      sum = FixedAdd(sum, FixedMul(a[r][2], b[2][c]));
      // Column 3 of a is taken as 0, 0, 0, 1.0 without being read, so only row 3 picks up b's
      // translation.
      if (r == 3) sum = FixedAdd(sum, b[3][c]);
      out[r][c] = sum;
    }
  }
}

void SetIdentity(Matrix& m) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m[r][c] = r == c ? kFixedOne : 0;
}

void RotateX(Matrix& m, Angle angle) {
  Fixed c, s;
  SinCos(angle, c, s);
  const Fixed ns = FixedNeg(s);
  for (int r = 0; r < 3; ++r) {
    // Both old values are kept, as the second assignment still needs the y that the first
    // overwrites.
    const Fixed y = m[r][1], z = m[r][2];
    m[r][1] = FixedAdd(FixedMul(c, y), FixedMul(ns, z));
    m[r][2] = FixedAdd(FixedMul(s, y), FixedMul(c, z));
  }
}

void RotateY(Matrix& m, Angle angle) {
  Fixed c, s;
  SinCos(angle, c, s);
  const Fixed ns = FixedNeg(s);
  for (int r = 0; r < 3; ++r) {
    const Fixed x = m[r][0], z = m[r][2];
    m[r][0] = FixedAdd(FixedMul(c, x), FixedMul(s, z));
    m[r][2] = FixedAdd(FixedMul(ns, x), FixedMul(c, z));
  }
}

void RotateZ(Matrix& m, Angle angle) {
  Fixed c, s;
  SinCos(angle, c, s);
  const Fixed ns = FixedNeg(s);
  for (int r = 0; r < 3; ++r) {
    const Fixed x = m[r][0], y = m[r][1];
    m[r][0] = FixedAdd(FixedMul(c, x), FixedMul(ns, y));
    m[r][1] = FixedAdd(FixedMul(s, x), FixedMul(c, y));
  }
}

void SetRotation(Matrix& m, Angle a, Angle b, Angle c) {
  Fixed ca, sa, cb, sb, cc, sc;
  SinCos(a, ca, sa);
  SinCos(b, cb, sb);
  SinCos(c, cc, sc);

  for (int r = 0; r < 3; ++r)
    for (int col = 0; col < 4; ++col) m[r][col] = 0;

  // With sin a = 1.0 and b = c = 0, row 1 becomes (0, 0, -1.0), where RotateX on an identity gives
  // (0, 0, 1.0).
  m[0][0] = FixedMul(cb, cc);
  m[0][1] = FixedAdd(FixedMul(FixedMul(sa, sb), cc), FixedMul(ca, FixedNeg(sc)));
  m[0][2] = FixedAdd(FixedMul(cc, FixedMul(ca, sb)), FixedMul(sa, sc));
  m[1][0] = FixedMul(cb, sc);
  m[1][1] = FixedAdd(FixedMul(FixedMul(sa, sb), sc), FixedMul(ca, cc));
  m[1][2] = FixedAdd(FixedMul(ca, FixedMul(sb, sc)), FixedMul(FixedNeg(sa), cc));
  m[2][0] = FixedNeg(sb);
  m[2][1] = FixedMul(sa, cb);
  m[2][2] = FixedMul(ca, cb);
}
