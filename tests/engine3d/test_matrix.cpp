#include "engine3d/Matrix.h"

#include <gtest/gtest.h>

#include "engine3d/CosTable.h"

namespace {

constexpr Fixed kOne = kFixedOne;

Matrix Rows(Vector r0, Vector r1, Vector r2, Vector r3) {
  Matrix m;
  m[0] = r0;
  m[1] = r1;
  m[2] = r2;
  m[3] = r3;
  return m;
}

TEST(Vector, DefaultsAndConstruction) {
  EXPECT_EQ(Vector(), Vector(0, 0, 0, kOne));
  const Vector v(1, -2, 3);
  EXPECT_EQ(v.w, kOne);
  EXPECT_EQ(v[0], 1);
  EXPECT_EQ(v[1], -2);
  EXPECT_EQ(v[2], 3);
  EXPECT_EQ(v[3], kOne);
}

TEST(Matrix, DefaultIsIdentityAndSetIdentityWritesAllSixteen) {
  Matrix m;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(m[r][c], r == c ? kOne : 0) << r << "," << c;
  Matrix junk;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) junk[r][c] = 7 * r + c + 99;
  SetIdentity(junk);
  EXPECT_EQ(junk, Matrix());
}

TEST(TransformPoint, IdentityKeepsThePointAndTheOutputW) {
  const Matrix id;
  const Vector in(0x12345, -0x777, 42, 5);
  Vector out(0, 0, 0, 999);
  TransformPoint(id, in, out);
  EXPECT_EQ(out, Vector(0x12345, -0x777, 42, 999));
}

TEST(TransformPoint, RoundsEachProductThenAddsTheTranslationWrapping) {
  // Column x: 0.5 * 1 step (rounds up to 1) + 0.5 * 1 step (1) + 0 + translation.
  Matrix m =
      Rows(Vector(0x8000, 0, 0, 0), Vector(0x8000, kOne, 0, 0), Vector(0, 0, kOne, 0), Vector(10, INT32_MAX, -5, kOne));
  Vector out;
  TransformPoint(m, Vector(1, 1, 3), out);
  EXPECT_EQ(out.x, 1 + 1 + 10);  // a single rounding of the sum would give 11
  EXPECT_EQ(out.y, INT32_MIN);   // 1 + INT32_MAX wraps
  EXPECT_EQ(out.z, 3 - 5);
}

TEST(MatrixMultiply, TranslationThenTurnAboutZ) {
  const Fixed t = 5 * kOne, u = 7 * kOne, v = -3 * kOne, w = 11 * kOne;
  Matrix a;
  a[3] = Vector(t, 0, 0, kOne);
  Matrix b;
  RotateZ(b, 900);
  b[3] = Vector(u, v, w, kOne);
  Matrix out;
  for (int r = 0; r < 4; ++r) out[r][3] = 1234;  // column 3 is never written
  MatrixMultiply(a, b, out);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(out[r][c], b[r][c]) << r << "," << c;
  EXPECT_EQ(out[3].x, u);
  EXPECT_EQ(out[3].y, t + v);
  EXPECT_EQ(out[3].z, w);
  for (int r = 0; r < 4; ++r) EXPECT_EQ(out[r][3], 1234);
}

TEST(MatrixMultiply, ComposesAsAFollowedByB) {
  Matrix a, b;
  SetRotation(a, 0, 300, 0);
  RotateX(a, 123);
  a[3] = Vector(100 * kOne, -20 * kOne, 7 * kOne, kOne);
  RotateY(b, -700);
  b[3] = Vector(3 * kOne, 4 * kOne, 5 * kOne, kOne);
  Matrix ab;
  MatrixMultiply(a, b, ab);
  const Vector p(12 * kOne, -34 * kOne, 56 * kOne);
  Vector viaA, twoSteps, oneStep;
  TransformPoint(a, p, viaA);
  TransformPoint(b, viaA, twoSteps);
  TransformPoint(ab, p, oneStep);
  // Equal up to the rounding of the intermediate products.
  EXPECT_NEAR(oneStep.x, twoSteps.x, 64);
  EXPECT_NEAR(oneStep.y, twoSteps.y, 64);
  EXPECT_NEAR(oneStep.z, twoSteps.z, 64);
}

struct RotateCase {
  const char* name;
  void (*rotate)(Matrix&, Angle);
  Matrix expected;  // the identity turned by 90 degrees
};

TEST(Rotate, NinetyDegreesOnTheIdentity) {
  const Vector t(3, 4, 5, 77);
  const RotateCase cases[] = {
      {"RotateX", RotateX, Rows(Vector(kOne, 0, 0, 0), Vector(0, 0, kOne, 0), Vector(0, -kOne, 0, 0), t)},
      {"RotateY", RotateY, Rows(Vector(0, 0, -kOne, 0), Vector(0, kOne, 0, 0), Vector(kOne, 0, 0, 0), t)},
      {"RotateZ", RotateZ, Rows(Vector(0, kOne, 0, 0), Vector(-kOne, 0, 0, 0), Vector(0, 0, kOne, 0), t)},
  };
  for (const auto& c : cases) {
    Matrix m;
    m[3] = t;
    c.rotate(m, 900);
    EXPECT_EQ(m, c.expected) << c.name;
  }
}

TEST(Rotate, TurnsPointsTheRightHandedWay) {
  // A point on the y axis turned by +90 degrees about x goes to +z.
  Matrix m;
  RotateX(m, 900);
  Vector out;
  TransformPoint(m, Vector(0, kOne, 0), out);
  EXPECT_EQ(out, Vector(0, 0, kOne));
  // z axis about y goes to +x; x axis about z goes to +y.
  Matrix my;
  RotateY(my, 900);
  TransformPoint(my, Vector(0, 0, kOne), out);
  EXPECT_EQ(out, Vector(kOne, 0, 0));
  Matrix mz;
  RotateZ(mz, 900);
  TransformPoint(mz, Vector(kOne, 0, 0), out);
  EXPECT_EQ(out, Vector(0, kOne, 0));
}

TEST(Rotate, UsesTheProductWithTheNegatedSine) {
  // FixedMul(-s, z) and -FixedMul(s, z) differ when the product is an exact
  // half: s = sin 30 degrees = 32768, z = 1 step.
  Fixed c, s;
  SinCos(300, c, s);
  ASSERT_EQ(s, 32768);
  Matrix m;
  m[0] = Vector(0, 0, 1, 0);  // row 0: z = 1 step
  RotateX(m, 300);
  EXPECT_EQ(m[0][1], FixedMul(-s, 1));  // 0, whereas -FixedMul(s, 1) is -1
  EXPECT_EQ(m[0][1], 0);
  EXPECT_EQ(m[0][2], FixedMul(c, 1));
}

TEST(SetRotation, ZeroAnglesGiveIdentityOrientationAndKeepRowThree) {
  Matrix m;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m[r][c] = 1000 + r * 4 + c;
  SetRotation(m, 0, 0, 0);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(m[r][c], r == c ? kOne : 0) << r << "," << c;
  EXPECT_EQ(m[3], Vector(1012, 1013, 1014, 1015));
}

TEST(SetRotation, EqualsTheTransposedProductOfTheAxisTurns) {
  struct Angles {
    Angle a, b, c;
  };
  const Angles cases[] = {{0, 900, 0}, {0, 0, 900}, {0, 450, 0}, {0, 0, -1234}, {300, 0, 0}, {250, 600, -800}};
  for (const auto& k : cases) {
    Matrix m;
    SetRotation(m, k.a, k.b, k.c);
    // RotX(a) * RotY(b) * RotZ(c), built with the axis operations.
    Matrix p;
    RotateX(p, k.a);
    RotateY(p, k.b);
    RotateZ(p, k.c);
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(m[r][c], p[c][r], 4) << k.a << " " << k.b << " " << k.c << " @" << r << c;
  }
  // Single-axis starts are exact.
  Matrix m;
  SetRotation(m, 0, 900, 0);
  EXPECT_EQ(m[2][0], -kOne);
  EXPECT_EQ(m[0][2], kOne);
  EXPECT_EQ(m[1][1], kOne);
  EXPECT_EQ(m[0][0], 0);
}

}  // namespace
