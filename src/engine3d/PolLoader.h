#pragma once
// The loaders of the .POL polygon model: the airplane (LoadModel, which
// also has the matching .FM flight-model file read and records the model's
// lowest point) and its shadow (LoadShadow, the same model flattened onto
// the ground and painted in colour 0). Each links its new object into the
// display list.
//
// A file that cannot be opened makes a loader return 0. A file that is
// there but malformed (a count negative or larger than the file holds, a
// missing line, fewer numbers than a line needs, a vertex index outside the
// model, a face of more than 8 corners, a line longer than 127 characters,
// a scale factor that is not a usable number) ends the program through
// FatalError with a message naming the file and the line.
#include <string>

#include "engine3d/Object.h"

// Returns 1 when the airplane was loaded and linked in, 0 when the file
// cannot be opened.
int LoadModel(const char* name);
// Returns 1 when the shadow was loaded and linked in, 0 when the file
// cannot be opened.
int LoadShadow(const char* name);

// The name of the flight-model file of a model: the name cut at its first
// "." with ".FM" appended.
std::string FlightModelName(const char* name);

// The update routines the loaders give the airplane and the shadow. They
// do nothing until the flight code installs its own.
extern ObjectProc airplaneUpdateProc;
extern ObjectProc shadowUpdateProc;
