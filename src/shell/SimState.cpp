#include "shell/SimState.h"

#include "engine3d/Scene.h"
#include "flight/FlightParams.h"
#include "flight/FlightState.h"
#include "input/Devices.h"
#include "setup/SetupConfig.h"
#include "shell/AirplaneUpdate.h"
#include "shell/Windsock.h"
#include "sound/Sound.h"
#include "video/Palette.h"
#include "video/Screen.h"

SimState sim;

void ResetSimState() {
  sim = SimState{};
  frameLoop = FrameLoopState{};
  ResetAirplaneUpdate();
  flightState = FlightState{};
  flightParams = FlightParams{};
  setupConfig = DefaultSetup();
  ResetDevices();
  ResetSound();
  ResetScene();
  ResetWindsock();
  TheScreen.Reset();
  ThePalette = Palette{};
}
