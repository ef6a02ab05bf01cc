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

// What decides the program's run at its start besides its arguments: the
// environment variables it reads then (GetEnvironment) and the files of
// the DOS folder it reads then (plain names), each list ending in nullptr.
// A recording (--record) keeps their values and bytes, and its replay
// flies with those, whatever it is given. Every program on the virtual PC
// defines both.
extern const char* const* const kDosStartVariables;
extern const char* const* const kDosStartFiles;
// The list of a program that reads none.
inline constexpr const char* kDosStartNone[] = {nullptr};

// The files the program keeps in its folder (the DOS current folder, and
// the installed data beneath it), as DOS patterns ("*.POL"), ending in a
// null pointer. Nothing the platform writes for the run (a screenshot, the
// WAV file, the video, the recording) may take such a name there, in any
// case: the program would read it as its own. Every program on the virtual
// PC defines it.
extern const char* const kDosProgramFiles[];
