// A gamepad for a program that has none: loaded into it (LD_PRELOAD), this
// takes the program's own SDL_PumpEvents. At the first one it attaches an
// SDL virtual joystick of the gamepad type, which the program sees arrive
// as a hot-plugged stick; at every one it first applies the axis moves the
// measurer has written into the FIFO named by VIRTUAL_STICK_FIFO since the
// last, as a real stick's events wait in the kernel until SDL reads them.
// Each move is 8 bytes: the axis and the value, two native 32-bit ints.
#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

struct Stick {
  bool tried = false;
  int fd = -1;
  SDL_Joystick* joystick = nullptr;

  void attach() {
    tried = true;
    const char* fifo = std::getenv("VIRTUAL_STICK_FIFO");
    if (!fifo || SDL_WasInit(SDL_INIT_JOYSTICK) == 0) {
      std::fprintf(stderr, "virtual_stick: no FIFO named, or no joystick support started\n");
      return;
    }
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Latency probe";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    joystick = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
    if (!joystick) {
      std::fprintf(stderr, "virtual_stick: %s\n", SDL_GetError());
      return;
    }
    std::fprintf(stderr, "virtual_stick: attached (%s)\n", SDL_IsGameController(index) ? "gamepad" : "joystick");
    fd = ::open(fifo, O_RDONLY | O_NONBLOCK);
    if (fd < 0) std::perror("virtual_stick: FIFO");
  }

  void apply() {
    if (fd < 0 || !joystick) return;
    std::int32_t move[2];
    while (::read(fd, move, sizeof move) == static_cast<ssize_t>(sizeof move))
      SDL_JoystickSetVirtualAxis(joystick, move[0], static_cast<Sint16>(move[1]));
  }
};

Stick stick;

}  // namespace

extern "C" void SDL_PumpEvents(void) {
  static auto real = reinterpret_cast<void (*)()>(dlsym(RTLD_NEXT, "SDL_PumpEvents"));
  if (!stick.tried) stick.attach();
  stick.apply();
  if (real) real();
}
