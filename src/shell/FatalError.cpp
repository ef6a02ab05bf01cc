/*
 * Stops the sound and leaves graphics before an error text goes out, and draws display text one
 * BIOS cell at a time.
 */
#include "shell/FatalError.h"

#include <cstdio>
#include <cstdlib>

#include "platform/dos/Bios.h"
#include "sound/Sound.h"
#include "video/Screen.h"

void FatalError(const char* message) {
  SoundSilence();
  screen.SetTextMode();
  std::printf("\n\nError : %s\n\n", message ? message : "");
  std::fflush(stdout);
  std::exit(1);
}

void PrintAt(int column, int row, int colour, const char* text) {
  if (!text) return;
  for (int i = 0; text[i] != '\0'; ++i) {
    // BIOS cells count from 0.
    pc::BiosSetCursor(0, row - 1, column - 1 + i);
    pc::BiosWriteCharAttr(static_cast<unsigned char>(text[i]), 0, colour, 1);
  }
}
