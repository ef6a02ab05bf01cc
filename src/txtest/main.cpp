// TEST's entry routine.
#include "platform/dos/DosMain.h"
#include "txtest/TxTest.h"

int DosMain(int, char**) { return TxTestMain(); }
