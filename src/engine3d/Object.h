// The 3D object record: a polygon model with its placement, its per-frame
// vertex arrays, its faces and the three routines the frame loop calls on it.
#pragma once

#include <cstdint>
#include <vector>

#include "engine3d/Matrix.h"
#include "engine3d/Vector.h"

// A point on the 320 x 200 screen in pixels, origin top-left, y downwards.
struct ScreenPoint {
  std::int16_t x = 0;
  std::int16_t y = 0;
};

// One flat-shaded polygon of a model.
struct Face {
  std::vector<std::int16_t> VertNums;  // corner indices into the vertex arrays
  std::int16_t numVerts = 0;           // 3 to 8
  std::uint16_t colour = 0;            // palette index in the low byte
};

struct Object;
// A per-object routine: prepare, draw or update.
using ObjectProc = void (*)(Object&);

struct Object {
  // Links of the display list; the list never owns the object.
  Object* next = nullptr;
  Object* prev = nullptr;
  // View-space position of the first vertex; its z is the depth key.
  WideVector viewPoint;
  // Position read from the model file.
  Vector startPosition;

  ObjectProc drawProc = nullptr;
  ObjectProc prepareProc = nullptr;
  ObjectProc updateProc = nullptr;

  Matrix matrix;      // object to world; row 3 is the world position
  Matrix viewMatrix;  // object to view, for the current frame
  // Where the object stands when that is beyond a Fixed's reach (32768
  // units, 131 m, on some axis): far is set and farPosition holds the world
  // position, row 3 of matrix the nearest Fixed to it. SetWorldPosition
  // keeps the three in step; GetWorldPosition reads them.
  bool far = false;
  WideVector farPosition;
  // Row 3 of viewMatrix in 64 bits: the object's origin in view space.
  WideVector viewOrigin;

  std::int16_t hidden = 0;  // 1: rejected by this frame's prepare step
  std::int16_t dot = 0;     // 1: far and tiny, drawn with a dot at dotAt too
  ScreenPoint dotAt;

  std::int16_t vertexCount = 0;
  std::vector<Vector> vertices;             // model space, w = 1.0
  std::vector<WideVector> WorldVertices;    // world space
  std::vector<WideVector> XformVertices;    // view space
  std::vector<WideVector> ProjectVertices;  // pixels from the screen centre, and view z
  std::vector<ScreenPoint> ScreenVertices;

  std::int16_t faceCount = 0;
  std::vector<Face> faces;      // the faces, in file order; they never move
  std::vector<Face*> FaceList;  // drawing order, pointing into faces

  // The depth key of the display list.
  std::int64_t key() const { return viewPoint.z; }
};

// Places the object at a world position (64-bit Fixed, within kWideReach):
// in row 3 of its matrix while that holds it, else as a far position.
void SetWorldPosition(Object& obj, const WideVector& position);
// The object's world position, wherever it is kept.
inline WideVector GetWorldPosition(const Object& obj) { return obj.far ? obj.farPosition : WideVector(obj.matrix[3]); }

// The smallest y of the airplane's vertices, scaled by the reader;
// kNoModelLowestY until a model is read.
inline constexpr std::int16_t kNoModelLowestY = 5000;
extern std::int16_t ModelLowestY;
