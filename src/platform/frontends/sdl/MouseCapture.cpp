#include "platform/frontends/sdl/MouseCapture.h"

#include <cstdio>

#include "platform/host/script/InputRecorder.h"
#include "platform/machine/Machine.h"

namespace pc::sdl {

void MouseCapture::handle(Machine& m, const SDL_Event& e) {
  switch (e.type) {
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) focused_ = true;
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) focused_ = false;
      break;
    case SDL_KEYDOWN:
      if (IsReleaseKey(e.key) && captured_) released_ = true;
      break;
    case SDL_MOUSEBUTTONDOWN: released_ = false; break;
    case SDL_MOUSEMOTION:
      if (captured_ && (e.motion.xrel || e.motion.yrel)) {
        m.mouse.move(e.motion.xrel, e.motion.yrel);
        if (recorder_) recorder_->mouse(m.now(), e.motion.xrel, e.motion.yrel);
      }
      break;
    default: break;
  }
  update(m);
}

void MouseCapture::update(Machine& m) {
  bool want = m.mouse.installed() && m.mouse.motionRead() && focused_ && !released_;
  if (want == captured_) return;
  // The pointer goes back to the window's centre after each motion, so
  // that motion towards an edge never runs into it: without that, the X
  // server holds the pointer at the edge and the motion beyond is lost.
  if (want) SDL_SetHint(SDL_HINT_MOUSE_RELATIVE_MODE_WARP, "1");
  if (SDL_SetRelativeMouseMode(want ? SDL_TRUE : SDL_FALSE) != 0 && want) return;
  captured_ = want;
  if (want && !told_) std::fprintf(stderr, "Mouse captured: Ctrl+F10 releases it, a click takes it again.\n");
  if (want) told_ = true;
}

}  // namespace pc::sdl
