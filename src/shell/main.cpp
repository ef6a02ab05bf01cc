// The simulator's entry routine.
#include "platform/dos/DosMain.h"
#include "shell/StartSettings.h"
#include "shell/Startup.h"

// Binds the DOS-side names to the simulator's own option, variable and file tables, and passes
// DosMain's arguments and exit status straight through SimulatorMain.
const char* const kDosProgramOptions = kSimulatorOwnOptions;
const char* const* const kDosStartVariables = kSimulatorStartVariables;
const char* const* const kDosStartFiles = kSimulatorStartFiles;

int DosMain(int argc, char** argv) { return SimulatorMain(argc, argv); }
