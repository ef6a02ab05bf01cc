// Kept apart from FreshScene.cpp: only the binaries that link the
// simulator's shell take this one in.
#include <cstdio>

#include "platform/machine/Machine.h"
#include "shell/ProgramReset.h"
#include "shell/SimState.h"
#include "shell/Startup.h"
#include "support/FreshState.h"

namespace support {

void FreshSimulator() {
  pc::Machine::reset();
  ResetProgramState();
}

void StartInTheField(const char* modelFile) {
  StartupOptions options;
  options.quickStart = 1;
  if (modelFile) std::snprintf(options.modelName, sizeof options.modelName, "%s", modelFile);
  SetStartState(frameLoop);
  StartUp(options, frameLoop);
}

}  // namespace support
