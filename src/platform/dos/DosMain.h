#pragma once
// The entry routine of a program on the virtual PC. The platform's process
// entry takes its own "--" options out of the command line, sets up the
// machine and its frontend, and calls this with what is left, as DOS called
// a program's main.
int DosMain(int argc, char** argv);
