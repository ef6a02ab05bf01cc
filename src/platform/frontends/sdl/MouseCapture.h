#pragma once
// The host mouse as the virtual PC's mouse: relative motion becomes the
// driver's mickeys (one per host pixel). The pointer is captured (hidden,
// held in the window and put back at its centre after each motion, so
// that it never stops at an edge) only while a program has reset the mouse driver
// and the window has the keyboard focus; Ctrl+F10 lets it go, and a click
// into the window takes it again.
#include <SDL2/SDL.h>

namespace pc {
class InputRecorder;
class Machine;
}  // namespace pc

namespace pc::sdl {

class MouseCapture {
 public:
  // Ctrl+F10: the documented key that releases the pointer.
  static bool IsReleaseKey(const SDL_KeyboardEvent& key) {
    return key.keysym.sym == SDLK_F10 && (key.keysym.mod & KMOD_CTRL);
  }

  void handle(Machine& m, const SDL_Event& e);
  // Captures or releases as the driver and the focus say.
  void update(Machine& m);
  bool captured() const { return captured_; }
  // Notes the motion given to the mouse driver (--record).
  void setRecorder(InputRecorder* recorder) { recorder_ = recorder; }

 private:
  bool focused_ = false;
  bool released_ = false;  // the user let the pointer go
  bool captured_ = false;
  bool told_ = false;
  InputRecorder* recorder_ = nullptr;
};

}  // namespace pc::sdl
