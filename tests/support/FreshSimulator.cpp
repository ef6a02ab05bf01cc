// Kept apart from FreshScene.cpp: only the binaries that link the
// simulator's shell take this one in.
#include "platform/machine/Machine.h"
#include "shell/SimState.h"
#include "support/FreshState.h"

namespace support {

void FreshSimulator() {
  pc::Machine::reset();
  ResetSimState();
}

}  // namespace support
