/*
 * Turns bytes typed on standard input into key presses in the machine's key buffer. The first poll
 * puts a terminal into unbuffered, silent input; each poll then drains what is waiting, and the
 * end of input becomes a single close request. The saved settings are shared by the whole process,
 * so the destructor, restore() and the exit handler all undo the same change.
 */
#include "platform/host/script/TerminalKeys.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/machine/Machine.h"

namespace pc {

namespace {
// The terminal's own settings, while they are changed.
struct Saved {
  bool raw = false;
  termios settings{};
};

Saved& TheSaved() {
  static Saved saved;
  return saved;
}

void RestoreTerminal() {
  Saved& s = TheSaved();
  if (!s.raw) return;
  ::tcsetattr(STDIN_FILENO, TCSANOW, &s.settings);
  s.raw = false;
}

void MakeRaw() {
  Saved& s = TheSaved();
  // A pipe or file keeps its settings and is still read.
  if (s.raw || !::isatty(STDIN_FILENO) || ::tcgetattr(STDIN_FILENO, &s.settings) != 0) return;
  termios raw = s.settings;
  // ISIG stays set, so Ctrl-C still raises its signal.
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  if (::tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) return;
  s.raw = true;
  static bool registered = false;
  if (!registered) {
    registered = true;
    std::atexit(RestoreTerminal);
  }
}

// Bytes are taken singly: an arrow key sending 27, '[', 'A' gives three keys, Esc first.
KeyCode KeyOf(unsigned char c) {
  switch (c) {
    case '\r':
    case '\n': return *KeyCodeForName("Enter");
    case 27: return *KeyCodeForName("Esc");
    case '\t': return *KeyCodeForName("Tab");
    case ' ': return *KeyCodeForName("Space");
    case 8:
    case 127: return *KeyCodeForName("Backspace");
    default: break;
  }
  if (auto code = KeyCodeForName(std::string(1, static_cast<char>(c)))) return *code;
  return MakeKey(0, c);  // a control character: no key of its own
}
}  // namespace

TerminalKeys::~TerminalKeys() { restore(); }

void TerminalKeys::restore() { RestoreTerminal(); }

void TerminalKeys::poll(Machine& machine) {
  if (ended_) return;
  if (!started_) {
    started_ = true;
    MakeRaw();
  }
  for (;;) {
    pollfd p{STDIN_FILENO, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0) return;
    if (p.revents & POLLNVAL) {
      ended_ = true;
    } else {
      unsigned char buffer[64];
      const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
      // A failed read leaves ended_ unset, so the next poll tries again.
      if (n < 0) return;
      if (n == 0) {
        ended_ = true;
      } else {
        for (ssize_t i = 0; i < n; ++i) machine.console.keyboard.push(KeyOf(buffer[i]));
        continue;
      }
    }
    // Nobody is left to type: the run is asked to end.
    machine.console.requestClose();
    return;
  }
}

}  // namespace pc
