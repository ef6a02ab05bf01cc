// The simulator's entry routine.
#include "platform/dos/DosMain.h"
#include "shell/Startup.h"

int DosMain(int argc, char** argv) { return SimulatorMain(argc, argv); }
