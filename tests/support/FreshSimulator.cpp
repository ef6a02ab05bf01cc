// Kept apart from FreshScene.cpp: only the binaries that link the
// simulator's shell take this one in.
#include "shell/SimState.h"
#include "sound/Sound.h"
#include "support/FreshState.h"

namespace support {

void FreshSimulator() {
  FreshScene();
  ResetSound();
  ResetSimState();
}

}  // namespace support
