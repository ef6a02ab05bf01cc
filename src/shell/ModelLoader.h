#pragma once
// The loaders of the airplane (LoadModel, which also has the matching .FM
// flight-model file read and records the model's lowest point) and of its
// shadow (LoadShadow). Each links its new object into the display list.
//
// A file that cannot be opened makes a loader return 0. A model or flight
// model that is there but malformed ends the program through FatalError
// with a message naming the file and the line.
#include <string>

// Returns 1 when the airplane was loaded and linked in, 0 when the file
// cannot be opened.
int LoadModel(const char* name);
// Returns 1 when the shadow was loaded and linked in, 0 when the file
// cannot be opened.
int LoadShadow(const char* name);

// The name of the flight-model file of a model: the name cut at its first
// "." with ".FM" appended.
std::string FlightModelName(const char* name);

// What start-up says on standard error, beside "Initializing model failed",
// when LoadModel found no model file: the files looked for and not there
// (the model, and its flight model when that is missing too) and the
// folders looked in, names matched in any case as DOS matched them:
// "CESSNA.POL and CESSNA.FM not found in /home/pilot/fly (looked for in any
// case)".
// A file that is there but cannot be read is said as such.
std::string MissingModelText(const char* name);
