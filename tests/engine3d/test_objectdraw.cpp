// The prepare and draw pipelines: projection with the default zoom, the
// near limit and the projection bounds, the two stages of the airplane,
// the face sort and the back-face check.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "engine3d/Matrix.h"
#include "engine3d/ObjectDraw.h"
#include "engine3d/PolygonFill.h"
#include "engine3d/View.h"
#include "support/FreshState.h"
#include "video/Screen.h"

namespace {

// An object of the given model-space vertices, arrays sized, no faces.
Object MakeObject(const std::vector<Vector>& vertices) {
  Object obj;
  obj.vertexCount = static_cast<std::int16_t>(vertices.size());
  obj.vertices = vertices;
  obj.WorldVertices.resize(vertices.size());
  obj.XformVertices.resize(vertices.size());
  obj.ProjectVertices.resize(vertices.size());
  obj.ScreenVertices.resize(vertices.size());
  return obj;
}

Vector Point(double x, double y, double z) {
  return Vector(static_cast<Fixed>(x * 65536), static_cast<Fixed>(y * 65536), static_cast<Fixed>(z * 65536));
}

// Starts with the view of a new run: the identity and a zoom of -2.0.
using ObjectDrawTest = support::SceneTest;

TEST_F(ObjectDrawTest, DefaultZoomIsAFocalLengthOf320Pixels) {
  EXPECT_EQ(ProjectionScale(), -20971519);
  viewState.zoom = -1.0;
  EXPECT_EQ(ProjectionScale(), -10485759);
}

struct ProjectionCase {
  double x, y, z;
  bool hidden;
  int column, row;
};

TEST_F(ObjectDrawTest, ProjectsWithTheDefaultZoomAndRejectsOutOfBounds) {
  const ProjectionCase cases[] = {
      {0, 0, -1000, false, 160, 100},   {100, 0, -1000, false, 192, 100}, {0, 100, -1000, false, 160, 68},
      {600, 0, -1000, false, 352, 100}, {140, 0, -300, false, 309, 100},  {150, 0, -300, true, 0, 0},
      {0, 299, -300, true, 0, 0},       {-140, 0, -300, false, 11, 100},  {0, -100, -1000, false, 160, 132},
      {0, 0, 1000, true, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << "," << c.y << "," << c.z);
    Object obj = MakeObject({Point(c.x, c.y, c.z)});
    PrepareShadow(obj);
    ASSERT_EQ(obj.hidden, c.hidden ? 1 : 0);
    if (c.hidden) continue;
    EXPECT_EQ(obj.ScreenVertices[0].x, c.column);
    EXPECT_EQ(obj.ScreenVertices[0].y, c.row);
    EXPECT_EQ(obj.ProjectVertices[0].z, obj.XformVertices[0].z);
  }
}

TEST_F(ObjectDrawTest, NearLimitIsMinusTenExactly) {
  for (auto [z, hidden] : {std::pair{-655360, 0}, std::pair{-655359, 1}, std::pair{0, 1}}) {
    Object obj = MakeObject({Vector(0, 0, -65536000), Vector(0, 0, z)});
    PrepareModel(obj);
    EXPECT_EQ(obj.hidden, hidden) << z;
    Object shadow = MakeObject({Vector(0, 0, -65536000), Vector(0, 0, z)});
    PrepareShadow(shadow);
    EXPECT_EQ(shadow.hidden, hidden) << z;
  }
}

TEST_F(ObjectDrawTest, PrepareModelKeepsWorldVerticesAndTheDepthKey) {
  // The object stands 1000 units in front of a camera that is moved 50 up.
  Object obj = MakeObject({Point(10, 0, 0), Point(0, 20, 0)});
  obj.matrix[3] = Point(0, 0, -1000);
  viewState.matrix[3] = Point(0, -50, 0);
  PrepareModel(obj);
  ASSERT_EQ(obj.hidden, 0);
  EXPECT_EQ(obj.WorldVertices[0], Point(10, 0, -1000));
  EXPECT_EQ(obj.WorldVertices[1], Point(0, 20, -1000));
  EXPECT_EQ(obj.XformVertices[1], Point(0, -30, -1000));
  EXPECT_EQ(obj.viewPoint, Point(10, -50, -1000));
  EXPECT_EQ(obj.viewMatrix[3], Point(0, -50, -1000));
  EXPECT_EQ(obj.viewMatrix[0].w, 0);
  EXPECT_EQ(obj.viewMatrix[3].w, kFixedOne);
  EXPECT_EQ(obj.ScreenVertices[1].y, 100 + 10);  // 30 below the eye at 1000: 9.6 pixels, rounded
}

// Within a Fixed's reach the 64-bit pipeline gives exactly the numbers of
// the Fixed arithmetic: world and view vertices, the depth key, what is
// hidden and the screen points, for placements out to 88 m along each
// axis and cameras turned every way.
TEST_F(ObjectDrawTest, WithinAFixedsReachTheNumbersAreThoseOfTheFixedArithmetic) {
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> coordinate(-22000, 22000), angle(0, 3599), corner(-300, 300);
  int drawn = 0;
  for (int run = 0; run < 300; ++run) {
    Object obj = MakeObject({Point(corner(rng), corner(rng), corner(rng)), Point(corner(rng), corner(rng), 0),
                             Point(0, corner(rng), corner(rng))});
    SetRotation(obj.matrix, static_cast<Angle>(angle(rng)), static_cast<Angle>(angle(rng)),
                static_cast<Angle>(angle(rng)));
    obj.matrix[3] = Point(coordinate(rng), coordinate(rng) / 10, coordinate(rng));
    SetRotation(viewState.matrix, static_cast<Angle>(angle(rng)), static_cast<Angle>(angle(rng)), 0);
    viewState.matrix[3] = Point(0, -300, 0);
    PrepareModel(obj);

    Matrix combined;
    MatrixMultiply(obj.matrix, viewState.matrix, combined);
    Vector key;
    TransformPoint(combined, obj.vertices[0], key);
    ASSERT_EQ(obj.viewPoint, key) << run;
    // The Fixed pipeline, step by step: near limit, projection, bounds.
    const Fixed k = ProjectionScale();
    bool hidden = false;
    std::vector<ScreenPoint> expected;
    for (int i = 0; i < obj.vertexCount && !hidden; ++i) {
      Vector world, view;
      TransformPoint(obj.matrix, obj.vertices[i], world);
      TransformPoint(viewState.matrix, world, view);
      ASSERT_EQ(obj.WorldVertices[i], world) << run;
      ASSERT_EQ(obj.XformVertices[i], view) << run;
      hidden = view.z > kNearLimit;
    }
    for (int i = 0; i < obj.vertexCount && !hidden; ++i) {
      const Vector view(static_cast<Fixed>(obj.XformVertices[i].x), static_cast<Fixed>(obj.XformVertices[i].y),
                        static_cast<Fixed>(obj.XformVertices[i].z));
      const Fixed px = FixedMul(FixedDiv(view.x, view.z), k), py = FixedMul(FixedDiv(view.y, view.z), k);
      const Fixed halfWidth = FixedDiv(-view.z, 2 * kFixedOne), halfHeight = FixedDiv(-view.z, kFixedOne);
      hidden = px < -halfWidth || px > halfWidth || py < -halfHeight || py > halfHeight;
      expected.push_back(ScreenPoint{static_cast<std::int16_t>(160 + (FixedAdd(px, 0x8000) >> 16)),
                                     static_cast<std::int16_t>(100 - (FixedAdd(py, 0x8000) >> 16))});
    }
    ASSERT_EQ(obj.hidden, hidden ? 1 : 0) << run;
    if (hidden) continue;
    ++drawn;
    for (int i = 0; i < obj.vertexCount; ++i) {
      EXPECT_EQ(obj.ScreenVertices[i].x, expected[i].x) << run;
      EXPECT_EQ(obj.ScreenVertices[i].y, expected[i].y) << run;
    }
    EXPECT_EQ(obj.dot, 0);
  }
  EXPECT_GT(drawn, 30);
}

// Beyond a Fixed's reach (131 m) nothing wraps: an object out to 500 m and
// up to 300 m high, and farther, lands where its direction puts it, at
// column 160 + 320 x / -z and row 100 - 320 y / -z.
TEST_F(ObjectDrawTest, FarObjectsAreSeenInTheirTrueDirection) {
  struct Case {
    double x, y, z;  // metres in view space
  };
  const Case cases[] = {
      {0, 0, -140},   {20, 10, -200},    {-100, 60, -500}, {150, 300, -450},
      {0, 299, -600}, {-700, -2, -2000}, {0, 0, -16000},   {250, 130, -131.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << "," << c.y << "," << c.z);
    Object obj = MakeObject({Point(0, 0, 0), Point(100, 0, 0)});
    const double m = 250.0 * 65536.0;
    SetWorldPosition(obj, WideVector(static_cast<std::int64_t>(c.x * m), static_cast<std::int64_t>(c.y * m),
                                     static_cast<std::int64_t>(c.z * m)));
    EXPECT_TRUE(obj.far || std::fabs(c.z) < 131.07);
    PrepareModel(obj);
    ASSERT_EQ(obj.hidden, 0);
    EXPECT_NEAR(obj.ScreenVertices[0].x, 160 + 320 * c.x / -c.z, 1.0);
    EXPECT_NEAR(obj.ScreenVertices[0].y, 100 - 320 * c.y / -c.z, 1.0);
    EXPECT_NEAR(static_cast<double>(obj.viewPoint.z) / m, c.z, 1e-3);
    // Its true size: 100 units (0.4 m) across.
    EXPECT_NEAR(obj.ScreenVertices[1].x - obj.ScreenVertices[0].x, 320 * 0.4 / -c.z, 1.0);
  }
}

// A model with faces at different depths, for the sort.// A model with faces at different depths, for the sort.
Object FacedObject(const std::vector<std::vector<int>>& faces, const std::vector<double>& depths) {
  std::vector<Vector> vertices;
  for (double z : depths) vertices.push_back(Point(0, 0, z));
  Object obj = MakeObject(vertices);
  obj.faces.resize(faces.size());
  obj.faceCount = static_cast<std::int16_t>(faces.size());
  for (std::size_t f = 0; f < faces.size(); ++f) {
    obj.faces[f].numVerts = static_cast<std::int16_t>(faces[f].size());
    for (int v : faces[f]) obj.faces[f].VertNums.push_back(static_cast<std::int16_t>(v));
    obj.FaceList.push_back(&obj.faces[f]);
  }
  for (std::size_t i = 0; i < vertices.size(); ++i) obj.XformVertices[i] = vertices[i];
  return obj;
}

std::vector<Face*> FacesOf(Object& obj, std::initializer_list<int> order) {
  std::vector<Face*> faces;
  for (int f : order) faces.push_back(&obj.faces[f]);
  return faces;
}

TEST_F(ObjectDrawTest, FaceSortPutsTheFarthestMiddleFirstAndKeepsTies) {
  // Middles: face 0 -150, face 1 -300, face 2 -150 (a tie with face 0),
  // face 3 -500, face 4 (no corners) 0.
  Object obj = FacedObject({{0, 1}, {2, 3}, {4, 5}, {6}, {}}, {-100, -200, -250, -350, -120, -180, -500});
  SortFaces(obj);
  EXPECT_EQ(obj.FaceList, FacesOf(obj, {3, 1, 0, 2, 4}));
  // The tie keeps last frame's order, whichever it was.
  std::swap(obj.FaceList[2], obj.FaceList[3]);
  SortFaces(obj);
  EXPECT_EQ(obj.FaceList, FacesOf(obj, {3, 1, 2, 0, 4}));
}

TEST_F(ObjectDrawTest, FaceSortKeyTruncatesTheHalfDifference) {
  // zmin = -3 raw, zmax = 0: the key is -3 - FixedDiv(-3, 2.0) = -3 - (-1) = -2,
  // so it sorts after a face whose key is -3 and before one at -1.
  Object obj;
  obj.vertexCount = 4;
  obj.XformVertices = {Vector(0, 0, -3), Vector(0, 0, 0), Vector(0, 0, -3), Vector(0, 0, -1)};
  obj.faces.resize(3);
  obj.faceCount = 3;
  obj.faces[0].numVerts = 2, obj.faces[0].VertNums = {0, 1};
  obj.faces[1].numVerts = 1, obj.faces[1].VertNums = {3};
  obj.faces[2].numVerts = 1, obj.faces[2].VertNums = {2};
  for (auto& f : obj.faces) obj.FaceList.push_back(&f);
  SortFaces(obj);
  EXPECT_EQ(obj.FaceList, FacesOf(obj, {2, 0, 1}));
}

class DrawFacesTest : public support::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    ASSERT_EQ(screen.AllocBuffer(), 1);
    screen.Clear(0);
  }
  // One face over the given screen corners, colour 9.
  static int DrawnPixels(const std::vector<ScreenPoint>& corners, std::int16_t hidden = 0) {
    screen.Clear(0);
    Object obj;
    obj.vertexCount = static_cast<std::int16_t>(corners.size());
    obj.ScreenVertices = corners;
    obj.faces.resize(1);
    obj.faceCount = 1;
    obj.faces[0].numVerts = static_cast<std::int16_t>(corners.size());
    obj.faces[0].colour = 0x309;
    for (std::size_t i = 0; i < corners.size(); ++i) obj.faces[0].VertNums.push_back(static_cast<std::int16_t>(i));
    obj.FaceList = {&obj.faces[0]};
    obj.hidden = hidden;
    DrawFaces(obj);
    int count = 0;
    for (int i = 0; i < kSurfaceBytes; ++i) count += screen.graphBuffer[i] == 9;
    return count;
  }
};

TEST_F(DrawFacesTest, OnlyClockwiseFacesOfThreeOrMoreCornersAreDrawn) {
  EXPECT_EQ(DrawnPixels({{20, 20}, {40, 20}, {20, 40}}), 210);
  EXPECT_EQ(DrawnPixels({{20, 20}, {20, 40}, {40, 20}}), 0);
  EXPECT_EQ(DrawnPixels({{20, 20}, {40, 20}, {40, 40}, {20, 40}}), 400);
  EXPECT_EQ(DrawnPixels({{20, 20}, {20, 40}, {40, 40}, {40, 20}}), 0);
  EXPECT_EQ(DrawnPixels({{20, 20}, {40, 20}}), 0);
  EXPECT_EQ(DrawnPixels({{20, 20}, {40, 20}, {30, 20}}), 0);  // no area
  EXPECT_EQ(DrawnPixels({{20, 20}, {40, 20}, {20, 40}}, 1), 0);
}

// An airplane far beyond a Fixed's reach that has shrunk to a pixel or two
// is still seen as a dot of its nearest face's colour; near, a model of the
// same few pixels is drawn as it always was, and a shadow never gets one.
TEST_F(DrawFacesTest, AFarAirplaneShrunkToAPixelIsADot) {
  struct Case {
    double metres;
    bool shadow;
    int dots;
  };
  const Case cases[] = {{600, false, 1}, {2000, false, 1}, {100, false, 0}, {600, true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.metres << (c.shadow ? " shadow" : ""));
    screen.Clear(0);
    // A triangle 0.4 m across, facing the camera.
    Object obj;
    obj.vertexCount = 3;
    obj.vertices = {Vector(0, 0, 0), Vector(IntToFixed(100), 0, 0), Vector(0, IntToFixed(-100), 0)};
    obj.WorldVertices.resize(3);
    obj.XformVertices.resize(3);
    obj.ProjectVertices.resize(3);
    obj.ScreenVertices.resize(3);
    obj.faces.resize(1);
    obj.faceCount = 1;
    obj.faces[0].numVerts = 3;
    obj.faces[0].colour = 9;
    obj.faces[0].VertNums = {0, 1, 2};
    obj.FaceList = {&obj.faces[0]};
    SetWorldPosition(obj, WideVector(0, 0, static_cast<std::int64_t>(-c.metres * 250 * 65536)));
    if (c.shadow)
      PrepareShadow(obj);
    else
      PrepareModel(obj);
    ASSERT_EQ(obj.hidden, 0);
    DrawFaces(obj);
    int count = 0;
    for (int i = 0; i < kSurfaceBytes; ++i) count += screen.graphBuffer[i] == 9;
    if (c.dots == 0) {
      EXPECT_EQ(obj.dot, 0);
      continue;
    }
    EXPECT_EQ(count, 1);
    EXPECT_EQ(screen.graphBuffer[100 * 320 + 160], 9);
  }
}

TEST_F(DrawFacesTest, BackFaceCheckDoesNotOverflowOnFarCorners) {
  // Differences of almost 65536 pixels: the cross product wraps in 32
  // bits as it always did, without undefined behaviour: 64000 * 64000
  // comes out negative, so this clockwise face is taken for a back face.
  EXPECT_EQ(DrawnPixels({{-32000, -32000}, {32000, -32000}, {-32000, 32000}}), 0);
}

}  // namespace
