#include "shell/ModelLoader.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine3d/PolLoader.h"
#include "flight/FlightParams.h"
#include "platform/dos/Files.h"
#include "platform/dos/Printable.h"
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

namespace {

// Why a file of that name cannot be opened: 0 when it can (or is there,
// whatever it is), ENOENT when there is none (in any case, in any folder
// looked in). Nothing is waited on.
int WhyNotReadable(const std::string& name) {
  std::FILE* file = nullptr;
  errno = 0;
  if (pc::OpenForReading(pc::HostPath(name), UINT64_MAX, file) != pc::FileReadStatus::CannotOpen) {
    if (file) std::fclose(file);
    return 0;
  }
  return errno ? errno : ENOENT;
}

}  // namespace

std::string MissingModelText(const char* name) {
  const std::string model = name ? name : "";
  if (const int why = WhyNotReadable(model); why != ENOENT)
    return pc::Printable(model) + (why ? std::string(": is there but cannot be read (") + std::strerror(why) + ")"
                                       : std::string(": cannot be opened"));
  // Its flight model was looked for too; missing, it is named with it.
  const std::string flightModel = FlightModelName(name);
  std::string text = pc::Printable(model);
  if (WhyNotReadable(flightModel) == ENOENT) text += " and " + pc::Printable(flightModel);
  text += " not found";
  if (model.empty() || model[0] != '/') {
    const std::vector<std::string> folders = pc::ReadFolders();
    for (std::size_t i = 0; i < folders.size(); ++i) text += (i == 0 ? " in " : " nor in ") + pc::Printable(folders[i]);
  }
  text += " (looked for in any case)";
  return text;
}
