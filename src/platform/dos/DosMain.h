#pragma once
// The entry routine of a program on the virtual PC. The platform's process
// entry takes its own "--" options out of the command line, sets up the
// machine and its frontend, and calls this with what is left, as DOS called
// a program's main.
int DosMain(int argc, char** argv);

// What `--help` says of the program's own options, after the platform's,
// following the program's name: "-? shows the simulator's own options.".
// Every program on the virtual PC defines it.
extern const char* const kDosProgramOptions;

// The files the program keeps in its folder (the DOS current folder, and
// the installed data beneath it), as DOS patterns ("*.POL"), ending in a
// null pointer. Nothing the platform writes for the run (a screenshot, the
// WAV file, the video, the recording) may take such a name there, in any
// case: the program would read it as its own. Every program on the virtual
// PC defines it.
extern const char* const kDosProgramFiles[];
