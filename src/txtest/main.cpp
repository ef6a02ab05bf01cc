// TEST's entry routine.
#include "platform/dos/DosMain.h"
#include "txtest/TxtestProgram.h"

// TEST reads no command line of its own.
const char* const kDosProgramOptions = "takes no options of its own.";
// Nor does it read any setting or file when it starts.
const char* const* const kDosStartVariables = kDosStartNone;
const char* const* const kDosStartFiles = kDosStartNone;

// TEST reads and keeps no file.
const char* const kDosProgramFiles[] = {nullptr};

int DosMain(int, char**) { return TxTestMain(); }
