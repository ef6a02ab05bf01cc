// The simulator's entry routine.
#include "platform/dos/DosMain.h"
#include "shell/Startup.h"

const char* const kDosProgramOptions = "-? shows the simulator's own options.";

// The status SimulatorMain returns is passed on unchanged as DosMain's result.
int DosMain(int argc, char** argv) { return SimulatorMain(argc, argv); }
