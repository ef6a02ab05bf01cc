// The simulator's entry routine.
#include "shell/Startup.h"

int DosMain(int argc, char** argv) { return SimulatorMain(argc, argv); }
