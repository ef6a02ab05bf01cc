#include "engine3d/ObjectDraw.h"

#include <algorithm>
#include <new>
#include <utility>

#include "engine3d/Matrix.h"
#include "engine3d/PolygonFill.h"
#include "engine3d/View.h"
#include "platform/dos/Conio.h"

namespace {

constexpr Fixed kTwo = 2 * kFixedOne;

// The object-to-view matrix and the first vertex in view space, the
// object's depth key. The origin in view space is worked out in 64 bits
// (row 3 of viewMatrix holds it only while it fits a Fixed).
void SetViewPoint(Object& obj) {
  Matrix combined;  // identity, so column 3 of viewMatrix is 0, 0, 0, 1.0
  MatrixMultiply(obj.matrix, viewState.matrix, combined);
  obj.viewMatrix = combined;
  obj.viewOrigin = TransformWide(viewState.matrix, GetWorldPosition(obj), WideVector(viewState.matrix[3]));
  obj.viewPoint = obj.vertexCount > 0 ? TransformWide(obj.viewMatrix, obj.vertices[0], obj.viewOrigin) : obj.viewOrigin;
  obj.hidden = 0;
  obj.dot = 0;
}

// Whole pixels from a Fixed offset, a half pixel going upwards.
int RoundPixel(Fixed v) { return FixedAdd(v, kFixedHalf) >> 16; }

bool FitsFixed(std::int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

// An airplane far beyond a Fixed's reach that has shrunk to a few pixels
// is still seen: its faces may all be too thin to fill, so a dot marks the
// middle of its screen points. Nearer objects are never marked.
void MarkDot(Object& obj) {
  if (obj.hidden != 0 || obj.vertexCount <= 0 || obj.faceCount <= 0 || obj.viewPoint.z > kFarDepth) return;
  int left = obj.ScreenVertices[0].x, right = left, top = obj.ScreenVertices[0].y, bottom = top;
  for (int i = 1; i < obj.vertexCount; ++i) {
    left = std::min<int>(left, obj.ScreenVertices[i].x);
    right = std::max<int>(right, obj.ScreenVertices[i].x);
    top = std::min<int>(top, obj.ScreenVertices[i].y);
    bottom = std::max<int>(bottom, obj.ScreenVertices[i].y);
  }
  if (right - left > 2 || bottom - top > 2) return;  // its faces show it
  obj.dot = 1;
  obj.dotAt = ScreenPoint{static_cast<std::int16_t>((left + right) / 2), static_cast<std::int16_t>((top + bottom) / 2)};
}

}  // namespace

Fixed ProjectionScale() {
  // Only a zoom within the Fixed range can be converted; the key commands
  // keep it between -5.0 and -1.0.
  Fixed k = 0;
  if (!FixedFromDouble(viewState.zoom * 160.0, &k)) FixedFromDouble(-2.0 * 160.0, &k);
  return k;
}

void ProjectVertices(Object& obj) {
  const Fixed k = ProjectionScale();
  for (int i = 0; i < obj.vertexCount; ++i) {
    const WideVector& v = obj.XformVertices[i];
    WideVector& p = obj.ProjectVertices[i];
    p.x = WideMul(WideDiv(v.x, v.z), k);
    p.y = WideMul(WideDiv(v.y, v.z), k);
    p.z = v.z;
    const std::int64_t halfWidth = WideDiv(-p.z, kTwo);
    const std::int64_t halfHeight = WideDiv(-p.z, kFixedOne);
    // A pixel offset beyond a Fixed lies far off the screen.
    if (p.x < -halfWidth || p.x > halfWidth || p.y < -halfHeight || p.y > halfHeight || !FitsFixed(p.x) ||
        !FitsFixed(p.y)) {
      obj.hidden = 1;
      return;
    }
    obj.ScreenVertices[i].x = static_cast<std::int16_t>(kScreenCentreX + RoundPixel(static_cast<Fixed>(p.x)));
    obj.ScreenVertices[i].y = static_cast<std::int16_t>(kScreenCentreY - RoundPixel(static_cast<Fixed>(p.y)));
  }
}

void SortFaces(Object& obj) {
  const int count = obj.faceCount;
  if (count <= 0) return;
  // The keys of a model of up to kLocalKeys faces live on the stack;
  // larger ones are allocated.
  constexpr int kLocalKeys = 256;
  std::int64_t local[kLocalKeys];
  std::int64_t* keys = count <= kLocalKeys ? local : new (std::nothrow) std::int64_t[count];
  if (!keys) {
    pc::sound(1000);
    pc::delay(50);
    pc::nosound();
    return;
  }
  for (int f = 0; f < count; ++f) {
    const Face& face = *obj.FaceList[f];
    if (face.numVerts <= 0) {
      keys[f] = 0;  // a face without corners is never drawn; any place will do
      continue;
    }
    std::int64_t zmin = obj.XformVertices[face.VertNums[0]].z;
    std::int64_t zmax = zmin;
    for (int j = 1; j < face.numVerts; ++j) {
      const std::int64_t z = obj.XformVertices[face.VertNums[j]].z;
      if (z > zmax)
        zmax = z;
      else if (z < zmin)
        zmin = z;
    }
    keys[f] = zmin - WideDiv(zmin - zmax, kTwo);
  }
  bool exchanged = true;
  while (exchanged) {
    exchanged = false;
    for (int g = 0; g + 1 < count; ++g) {
      if (keys[g] > keys[g + 1]) {
        std::swap(keys[g], keys[g + 1]);
        std::swap(obj.FaceList[g], obj.FaceList[g + 1]);
        exchanged = true;
      }
    }
  }
  if (keys != local) delete[] keys;
}

void PrepareModel(Object& obj) {
  SetViewPoint(obj);
  const WideVector position = GetWorldPosition(obj);
  for (int i = 0; i < obj.vertexCount; ++i) obj.WorldVertices[i] = TransformWide(obj.matrix, obj.vertices[i], position);
  const WideVector eye(viewState.matrix[3]);
  for (int i = 0; i < obj.vertexCount; ++i) {
    obj.XformVertices[i] = TransformWide(viewState.matrix, obj.WorldVertices[i], eye);
    if (obj.XformVertices[i].z > kNearLimit) {
      obj.hidden = 1;
      return;
    }
  }
  SortFaces(obj);
  ProjectVertices(obj);
  MarkDot(obj);
}

void PrepareShadow(Object& obj) {
  SetViewPoint(obj);
  for (int i = 0; i < obj.vertexCount; ++i) {
    obj.XformVertices[i] = TransformWide(obj.viewMatrix, obj.vertices[i], obj.viewOrigin);
    if (obj.XformVertices[i].z > kNearLimit) {
      obj.hidden = 1;
      return;
    }
  }
  ProjectVertices(obj);
}

void DrawFaces(Object& obj) {
  if (obj.hidden != 0) return;
  if (obj.dot != 0) {
    // In the colour of the nearest face, under whatever the faces fill.
    Span span{obj.dotAt.x, obj.dotAt.x};
    DrawSpans(SpanList{1, obj.dotAt.y, &span}, obj.FaceList[obj.faceCount - 1]->colour);
  }
  for (int f = 0; f < obj.faceCount; ++f) {
    const Face& face = *obj.FaceList[f];
    const int n = face.numVerts;
    // Faces of fewer than 3 corners are never drawn; the loader refuses
    // faces of more than 8.
    if (n < 3 || n > kMaxFaceCorners) continue;
    ScreenPoint p[kMaxFaceCorners];
    for (int j = 0; j < n; ++j) p[j] = obj.ScreenVertices[face.VertNums[j]];
    const int e1x = p[1].x - p[0].x, e1y = p[1].y - p[0].y;
    const int e2x = p[n - 1].x - p[0].x, e2y = p[n - 1].y - p[0].y;
    if (Cross32(e1x, e1y, e2x, e2y) <= 0) continue;
    FillPolygon(Polygon{static_cast<std::int16_t>(n), p}, face.colour, 0, 0);
  }
}
