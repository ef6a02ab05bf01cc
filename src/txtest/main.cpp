// TEST's entry routine.
#include "platform/dos/DosMain.h"
#include "txtest/TxtestProgram.h"

int DosMain(int, char**) { return TxTestMain(); }
