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
  Vector viewPoint;
  // Position read from the model file.
  Vector startPosition;

  ObjectProc drawProc = nullptr;
  ObjectProc prepareProc = nullptr;
  ObjectProc updateProc = nullptr;

  Matrix matrix;      // object to world; row 3 is the world position
  Matrix viewMatrix;  // object to view, for the current frame

  std::int16_t hidden = 0;  // 1: rejected by this frame's prepare step

  std::int16_t vertexCount = 0;
  std::vector<Vector> vertices;         // model space, w = 1.0
  std::vector<Vector> WorldVertices;    // world space
  std::vector<Vector> XformVertices;    // view space
  std::vector<Vector> ProjectVertices;  // pixels from the screen centre, and view z
  std::vector<ScreenPoint> ScreenVertices;

  std::int16_t faceCount = 0;
  std::vector<Face> faces;      // the faces, in file order; they never move
  std::vector<Face*> FaceList;  // drawing order, pointing into faces

  // The depth key of the display list.
  Fixed key() const { return viewPoint.z; }
};

// The smallest y of the airplane's vertices, scaled by the reader;
// kNoModelLowestY until a model is read.
inline constexpr std::int16_t kNoModelLowestY = 5000;
extern std::int16_t ModelLowestY;
