#include "shell/Windsock.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine3d/DisplayList.h"
#include "engine3d/ObjectDraw.h"
#include "engine3d/Scene.h"
#include "flight/GroundRoll.h"
#include "flight/Wind.h"
#include "shell/SimState.h"

WindsockState windsock;

namespace {

constexpr double kPi = 3.14159265358979;
constexpr double kUnits = 250.0;  // model units to the metre
// The pole's half width and the sock's radius at its mouth and its tail, m.
constexpr double kPoleHalf = 0.04;
constexpr double kMouth = 0.22;
constexpr double kTail = 0.10;
// The sock's rings: its mouth and the ends of its three stripes.
constexpr int kRings = 4;
constexpr int kSides = 4;
// Hanging limp the sock droops this far below the level, rad; each stripe
// further out hangs a little more.
constexpr double kLimpDroop = 1.35;
constexpr double kStripeSag = 0.25;

// The palette's shades (lit top, side, front, dark underside): a blue
// pole, a sock striped red and yellow.
constexpr int kPoleShades[4] = {30, 29, 29, 27};
constexpr int kRedShades[4] = {19, 18, 17, 14};
constexpr int kYellowShades[4] = {26, 25, 24, 21};

constexpr int kPoleVertices = 8;
constexpr int kVertexCount = kPoleVertices + kRings * kSides;

struct Point {
  double x, y, z;  // model units: +x west, +y up, +z north
};

Vector ToVector(const Point& p) {
  return Vector(static_cast<Fixed>(std::lround(p.x * 65536.0)), static_cast<Fixed>(std::lround(p.y * 65536.0)),
                static_cast<Fixed>(std::lround(p.z * 65536.0)));
}

// The corners of the pole and the sock's rings for the sock's bearing and
// extension, in model units about the pole's foot.
void Shape(double bearing, double extension, Point (&p)[kVertexCount]) {
  const double h = kPoleHalf * kUnits, top = kWindsockPole * kUnits;
  int n = 0;
  for (int level = 0; level < 2; ++level)
    for (int c = 0; c < 4; ++c) {
      const double sx = (c == 0 || c == 3) ? -h : h, sz = (c < 2) ? -h : h;
      p[n++] = {sx, level ? top : 0.0, sz};
    }
  // Along the sock: its way over the ground (west, north) and how it droops.
  const double west = -std::sin(bearing), north = std::cos(bearing);
  const double slack = 1.0 - std::clamp(extension, 0.0, 1.0);
  Point centre{0, top, 0};
  const double stripe = kWindsockLength * kUnits / (kRings - 1);
  for (int ring = 0; ring < kRings; ++ring) {
    if (ring > 0) {
      const double droop = slack * (kLimpDroop + kStripeSag * ring / (kRings - 1)) + 0.05;
      const double along = std::cos(droop) * stripe, down = std::sin(droop) * stripe;
      centre = {centre.x + west * along, centre.y - down, centre.z + north * along};
    }
    const double r = (kMouth + (kTail - kMouth) * ring / (kRings - 1)) * kUnits;
    // Across the sock: level (to its right) and up.
    const double rx = -north, rz = west;
    for (int c = 0; c < kSides; ++c) {
      const double a = (c + 0.5) * kPi / 2;
      const double side = std::cos(a) * r, up = std::sin(a) * r;
      p[n++] = {centre.x + rx * side, centre.y + up, centre.z + rz * side};
    }
  }
}

// A face with its corners turned to wind clockwise seen from outside (the
// draw step leaves out faces that wind the other way) and its shade by the
// way it faces.
void AddFace(Object& obj, const Point (&p)[kVertexCount], std::initializer_list<int> corners, const Point& inside,
             const int (&shades)[4]) {
  std::vector<std::int16_t> order(corners.begin(), corners.end());
  double nx = 0, ny = 0, nz = 0, cx = 0, cy = 0, cz = 0;
  for (std::size_t i = 0; i < order.size(); ++i) {
    const Point& a = p[order[i]];
    const Point& b = p[order[(i + 1) % order.size()]];
    nx += (a.y - b.y) * (a.z + b.z);
    ny += (a.z - b.z) * (a.x + b.x);
    nz += (a.x - b.x) * (a.y + b.y);
    cx += a.x / order.size();
    cy += a.y / order.size();
    cz += a.z / order.size();
  }
  if (nx * (cx - inside.x) + ny * (cy - inside.y) + nz * (cz - inside.z) > 0) {
    std::reverse(order.begin(), order.end());
    nx = -nx, ny = -ny, nz = -nz;
  }
  // The normal now points inwards.
  const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
  const double up = len > 0 ? -ny / len : 0;
  const int shade = up > 0.6                         ? shades[0]
                    : up < -0.6                      ? shades[3]
                    : std::fabs(nx) >= std::fabs(nz) ? shades[1]
                                                     : shades[2];
  Face face;
  face.numVerts = static_cast<std::int16_t>(order.size());
  face.VertNums = order;
  face.colour = static_cast<std::uint16_t>(shade);
  obj.faces.push_back(face);
}

WideVector Foot() {
  return WideVector(std::llround(-kWindsockOut * windsock.side * kUnits * 65536.0), 0,
                    std::llround(kWindsockNorth * kUnits * 65536.0));
}

void Place(Object& obj) {
  SetWorldPosition(obj, Foot());
  Point p[kVertexCount];
  Shape(WindsockBearing(), WindsockExtension(), p);
  for (int i = 0; i < kVertexCount; ++i) obj.vertices[i] = ToVector(p[i]);
}

void PrepareWindsock(Object& obj) {
  if (WindCalm(sim.wind)) {
    obj.hidden = 1;
    return;
  }
  PrepareModel(obj);
}

void UpdateWindsock(Object& obj) {
  // The air at the sock's mouth, at the pole's top: the gradient's wind
  // there and the gust of the moment.
  const AirVelocity air = AirAt(sim.wind, kWindsockNorth, kWindsockOut * windsock.side, kWindsockPole);
  const double north = air.north, east = air.east;
  const double dt = sim.frameTime / 2000000.0;
  if (!windsock.felt) {
    windsock.towardsNorth = north;
    windsock.towardsEast = east;
    windsock.felt = true;
  } else {
    const double k = std::clamp(dt / kWindsockLag, 0.0, 1.0);
    windsock.towardsNorth += (north - windsock.towardsNorth) * k;
    windsock.towardsEast += (east - windsock.towardsEast) * k;
  }
  Place(obj);
}

std::unique_ptr<Object> Build() {
  auto obj = std::make_unique<Object>();
  obj->vertexCount = kVertexCount;
  obj->vertices.resize(kVertexCount);
  obj->WorldVertices.resize(kVertexCount);
  obj->XformVertices.resize(kVertexCount);
  obj->ProjectVertices.resize(kVertexCount);
  obj->ScreenVertices.resize(kVertexCount);
  // The faces' order and shades from the sock standing out to the east.
  Point p[kVertexCount];
  Shape(kPi / 2, 1.0, p);
  const Point poleInside{0, kWindsockPole * kUnits / 2, 0};
  AddFace(*obj, p, {0, 1, 2, 3}, poleInside, kPoleShades);
  AddFace(*obj, p, {4, 5, 6, 7}, poleInside, kPoleShades);
  for (int c = 0; c < 4; ++c) AddFace(*obj, p, {c, (c + 1) % 4, 4 + (c + 1) % 4, 4 + c}, poleInside, kPoleShades);
  for (int ring = 0; ring + 1 < kRings; ++ring) {
    const int a = kPoleVertices + ring * kSides, b = a + kSides;
    Point inside{0, 0, 0};
    for (int i = a; i < b + kSides; ++i) {
      inside.x += p[i].x / (2 * kSides);
      inside.y += p[i].y / (2 * kSides);
      inside.z += p[i].z / (2 * kSides);
    }
    const auto& shades = ring % 2 == 0 ? kRedShades : kYellowShades;
    for (int c = 0; c < kSides; ++c)
      AddFace(*obj, p, {a + c, a + (c + 1) % kSides, b + (c + 1) % kSides, b + c}, inside, shades);
    if (ring == 0) AddFace(*obj, p, {a, a + 1, a + 2, a + 3}, Point{inside.x, inside.y, inside.z}, shades);
    if (ring + 2 == kRings) AddFace(*obj, p, {b, b + 1, b + 2, b + 3}, inside, shades);
  }
  obj->faceCount = static_cast<std::int16_t>(obj->faces.size());
  for (Face& f : obj->faces) obj->FaceList.push_back(&f);
  obj->drawProc = DrawFaces;
  obj->prepareProc = PrepareWindsock;
  obj->updateProc = UpdateWindsock;
  SetIdentity(obj->matrix);
  SetWorldPosition(*obj, Foot());
  return obj;
}

bool Linked(const Object* obj) {
  Object* o = displayList.first();
  for (int i = 0; i < displayList.objectCount && o; ++i, o = o->next)
    if (o == obj) return true;
  return false;
}

}  // namespace

double WindsockBearing() {
  if (windsock.towardsNorth == 0 && windsock.towardsEast == 0) return 0;
  return std::atan2(windsock.towardsEast, windsock.towardsNorth);
}

double WindsockExtension() {
  const double speed = std::hypot(windsock.towardsNorth, windsock.towardsEast);
  return std::clamp(speed / kWindsockFull, 0.0, 1.0);
}

void KeepWindsock() {
  if (WindCalm(sim.wind)) return;
  if (windsock.object && Linked(windsock.object)) return;
  const int side = windsock.side;
  windsock = WindsockState{};
  windsock.side = side;
  auto obj = Build();
  windsock.object = obj.get();
  UpdateWindsock(*obj);
  AddLoadedObject(std::move(obj));
}

void ResetWindsock() { windsock = WindsockState{}; }

void StartWindsock(float heading) {
  windsock.felt = false;
  windsock.side = heading == kStartHeadingWest ? -1 : 1;
}
