// The simulator's entry routine.
int DosMain(int, char**) { return 0; }
