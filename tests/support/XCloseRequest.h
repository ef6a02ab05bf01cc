// What a window manager sends when the user clicks a window's close button:
// a WM_DELETE_WINDOW message of the WM_PROTOCOLS kind, to the window on an
// X display. For tests that close the real window under Xvfb, where no
// window manager runs (xdotool's windowclose destroys the window instead).
// The test links X11.
#pragma once

#include <X11/Xlib.h>

#include <string>

namespace support {

// True when the message went out to `window` on `display`.
inline bool SendCloseRequest(const std::string& display, unsigned long window) {
  Display* x = XOpenDisplay(display.c_str());
  if (!x) return false;
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  const bool sent = XSendEvent(x, window, False, NoEventMask, &e) != 0;
  XFlush(x);
  XCloseDisplay(x);
  return sent;
}

}  // namespace support
