#include "shell/ProgramReset.h"

#include "engine3d/Scene.h"
#include "flight/FlightState.h"
#include "input/Devices.h"
#include "setup/SetupConfig.h"
#include "shell/AirplaneUpdate.h"
#include "shell/FrameLoop.h"
#include "shell/SimState.h"
#include "shell/Windsock.h"
#include "sound/Sound.h"
#include "video/Screen.h"

void ResetProgramState() {
  // The rooms below the shell, each its own.
  ResetVideo();
  ResetSound();
  ResetFlight();
  ResetScene();
  ResetSetup();
  ResetDevices();
  // The shell's records.
  sim = SimState{};
  frameLoop = FrameLoopState{};
  ResetAirplaneUpdate();
  ResetWindsock();
}
