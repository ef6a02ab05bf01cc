#include "platform/frontends/sdl/SoundLibrary.h"

#include <dlfcn.h>

namespace pc::sdl {

namespace {

// The library's error handler: where the message comes from, the error
// number, then a format and its arguments.
using ErrorHandler = void (*)(const char* file, int line, const char* function, int error, const char* format, ...);
using SetErrorHandler = int (*)(ErrorHandler);

void DropError(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void SilenceSoundLibraryErrors() {
#ifdef __EMSCRIPTEN__
  // The browser's sound has no such library, and WebAssembly loads none.
  return;
#endif
  // Loaded by its name as SDL loads it, so both share one copy and its
  // handler; the library stays loaded for the rest of the run. The handler
  // is set again at each call: SDL may have let the library go and taken
  // it again in between.
  static void* library = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (!library) return;
  auto set = reinterpret_cast<SetErrorHandler>(dlsym(library, "snd_lib_error_set_handler"));
  if (set) set(&DropError);
}

}  // namespace pc::sdl
