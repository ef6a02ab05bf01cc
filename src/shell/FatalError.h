#pragma once
// The program's one error exit, and text written straight onto the
// graphics display through the BIOS.

// Silences the sound, returns the display to text mode, prints
// "\n\nError : <message>\n\n" on standard output and ends the program with
// exit status 1.
[[noreturn]] void FatalError(const char* message);

// Writes text at character cell (column, row) of the display, counted from
// 1 (column 1, row 1 is the top-left 8 x 8 cell), in the given colour, one
// BIOS character write per character. It draws on the display itself, not
// into the graph buffer.
void PrintAt(int column, int row, int colour, const char* text);
