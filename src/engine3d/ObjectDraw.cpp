#include "engine3d/ObjectDraw.h"

#include <new>
#include <utility>

#include "engine3d/Matrix.h"
#include "engine3d/PolygonFill.h"
#include "engine3d/View.h"
#include "platform/dos/Conio.h"

namespace {

constexpr Fixed kTwo = 2 * kFixedOne;

// The first vertex in view space, the object's depth key.
void SetViewPoint(Object& obj) {
  Matrix combined;  // identity, so column 3 of viewMatrix is 0, 0, 0, 1.0
  MatrixMultiply(obj.matrix, ViewMatrix, combined);
  obj.viewMatrix = combined;
  if (obj.vertexCount > 0) {
    TransformPoint(obj.viewMatrix, obj.vertices[0], obj.viewPoint);
  } else {
    obj.viewPoint = Vector(obj.viewMatrix[3].x, obj.viewMatrix[3].y, obj.viewMatrix[3].z);
  }
  obj.viewPoint.w = kFixedOne;
  obj.hidden = 0;
}

// Whole pixels from a Fixed offset, a half pixel going upwards.
int RoundPixel(Fixed v) { return FixedAdd(v, kFixedHalf) >> 16; }

}  // namespace

Fixed ProjectionScale() {
  // Only a zoom within the Fixed range can be converted; the key commands
  // keep it between -5.0 and -1.0.
  Fixed k = 0;
  if (!FixedFromDouble(ZoomFactor * 160.0, &k)) FixedFromDouble(-2.0 * 160.0, &k);
  return k;
}

void ProjectVertices(Object& obj) {
  const Fixed k = ProjectionScale();
  for (int i = 0; i < obj.vertexCount; ++i) {
    const Vector& v = obj.XformVertices[i];
    Vector& p = obj.ProjectVertices[i];
    p.x = FixedMul(FixedDiv(v.x, v.z), k);
    p.y = FixedMul(FixedDiv(v.y, v.z), k);
    p.z = v.z;
    const Fixed halfWidth = FixedDiv(FixedNeg(p.z), kTwo);
    const Fixed halfHeight = FixedDiv(FixedNeg(p.z), kFixedOne);
    if (p.x < FixedNeg(halfWidth) || p.x > halfWidth || p.y < FixedNeg(halfHeight) || p.y > halfHeight) {
      obj.hidden = 1;
      return;
    }
    obj.ScreenVertices[i].x = static_cast<std::int16_t>(kScreenCentreX + RoundPixel(p.x));
    obj.ScreenVertices[i].y = static_cast<std::int16_t>(kScreenCentreY - RoundPixel(p.y));
  }
}

void SortFaces(Object& obj) {
  const int count = obj.faceCount;
  if (count <= 0) return;
  // The keys of a model of up to kLocalKeys faces live on the stack;
  // larger ones are allocated.
  constexpr int kLocalKeys = 256;
  Fixed local[kLocalKeys];
  Fixed* keys = count <= kLocalKeys ? local : new (std::nothrow) Fixed[count];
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
    Fixed zmin = obj.XformVertices[face.VertNums[0]].z;
    Fixed zmax = zmin;
    for (int j = 1; j < face.numVerts; ++j) {
      const Fixed z = obj.XformVertices[face.VertNums[j]].z;
      if (z > zmax)
        zmax = z;
      else if (z < zmin)
        zmin = z;
    }
    keys[f] = FixedSub(zmin, FixedDiv(FixedSub(zmin, zmax), kTwo));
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
  for (int i = 0; i < obj.vertexCount; ++i) {
    TransformPoint(obj.matrix, obj.vertices[i], obj.WorldVertices[i]);
    obj.WorldVertices[i].w = kFixedOne;
  }
  for (int i = 0; i < obj.vertexCount; ++i) {
    TransformPoint(ViewMatrix, obj.WorldVertices[i], obj.XformVertices[i]);
    obj.XformVertices[i].w = kFixedOne;
    if (obj.XformVertices[i].z > kNearLimit) {
      obj.hidden = 1;
      return;
    }
  }
  SortFaces(obj);
  ProjectVertices(obj);
}

void PrepareShadow(Object& obj) {
  SetViewPoint(obj);
  for (int i = 0; i < obj.vertexCount; ++i) {
    TransformPoint(obj.viewMatrix, obj.vertices[i], obj.XformVertices[i]);
    obj.XformVertices[i].w = kFixedOne;
    if (obj.XformVertices[i].z > kNearLimit) {
      obj.hidden = 1;
      return;
    }
  }
  ProjectVertices(obj);
}

void DrawFaces(Object& obj) {
  if (obj.hidden != 0) return;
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
