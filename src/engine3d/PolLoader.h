#pragma once
// The reader of the .POL polygon model: the airplane, and its shadow (the
// same model flattened onto the ground and painted in colour 0). A model
// that reads cleanly becomes a new object of the scene, linked into the
// display list; the airplane also lowers the model's lowest point.
//
// A file that is there but malformed (a count negative or larger than the
// file holds, a missing line, fewer numbers than a line needs, a vertex
// index outside the model, a face of more than 8 corners, a line longer
// than 127 characters, a scale factor that is not a usable number) is
// reported with the file, the line and the problem, and the scene is left
// as it was. So is a file larger than kMaxPolFileBytes, or one that is not a
// regular file (a device or a pipe that never ends).
#include <cstddef>
#include <string>

#include "engine3d/Object.h"

// The largest model file read: the largest real one is a few kilobytes.
constexpr std::size_t kMaxPolFileBytes = std::size_t(4) << 20;

enum class PolShape { Airplane, Shadow };

// Why a model was not read.
struct PolError {
  enum class Kind { None, CannotOpen, Malformed, OutOfMemory };
  Kind kind = Kind::None;
  std::string file;
  std::size_t line = 0;  // counted from 1; 0 when no one line is at fault
  std::string problem;   // what is wrong; for OutOfMemory the allocation's message
  // OutOfMemory only: the allocation was of the object itself or of one of
  // its per-frame vertex arrays.
  bool objectOrFrameArrays = false;

  // "FILE, line N: problem" (", line N" only with a line).
  std::string Message() const;
};

// Reads the model file `name` as the airplane or as its shadow. Returns the
// new object, linked into the display list and kept with the scene's
// loaded objects; or null with *error saying why (a null name cannot be
// opened). The object gets the scene's update routine for its shape.
Object* ReadPolFile(const char* name, PolShape shape, PolError* error);
