#pragma once
// The system's sound library (ALSA), which SDL loads for its devices,
// writes a wall of its own errors to standard error when there is no sound
// card, before SDL gives up and the frontend says so in one line. The
// frontend keeps its line and silences the library's.

namespace pc::sdl {

// Installs a handler that drops the library's error messages, on the copy
// of the library SDL will use. Without the library (a host without ALSA)
// there is nothing to silence. Call before SDL's sound starts; safe twice.
void SilenceSoundLibraryErrors();

}  // namespace pc::sdl
