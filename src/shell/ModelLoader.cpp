#include "shell/ModelLoader.h"

#include <cstdio>
#include <cstdlib>

#include "engine3d/PolLoader.h"
#include "flight/FlightParams.h"
#include "shell/FatalError.h"

namespace {

int Load(const char* name, PolShape shape) {
  PolError error;
  if (ReadPolFile(name, shape, &error)) return 1;
  switch (error.kind) {
    case PolError::Kind::None:
    case PolError::Kind::CannotOpen: return 0;
    case PolError::Kind::Malformed: FatalError(error.Message().c_str());
    case PolError::Kind::OutOfMemory:
      // The shadow's object and per-frame arrays end the program directly.
      if (shape == PolShape::Shadow && error.objectOrFrameArrays) {
        std::printf("Couldn't get memory\n");
        std::fflush(stdout);
        std::exit(1);
      }
      FatalError(error.problem.c_str());
  }
  return 0;
}

}  // namespace

std::string FlightModelName(const char* name) {
  std::string fm = name ? name : "";
  const std::size_t dot = fm.find('.');
  if (dot != std::string::npos) fm.erase(dot);
  return fm + ".FM";
}

int LoadModel(const char* name) {
  FlightParamError error;
  if (!LoadFlightParams(FlightModelName(name).c_str(), &error)) FatalError(error.Message().c_str());
  return Load(name, PolShape::Airplane);
}

int LoadShadow(const char* name) { return Load(name, PolShape::Shadow); }
