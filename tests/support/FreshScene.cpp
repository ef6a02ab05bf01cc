/*
 * Puts the virtual machine, then the video state, then the scene back to their starting state.
 */
#include "engine3d/Scene.h"
#include "platform/machine/Machine.h"
#include "support/FreshState.h"
#include "video/Screen.h"

namespace support {

void FreshScene() {
  pc::Machine::reset();
  ResetVideo();
  ResetScene();
}

}  // namespace support
