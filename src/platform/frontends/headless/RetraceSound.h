#pragma once
// The sound for the files (a WAV file, a video) of a frontend without a
// sound device, rendered once a retrace as the window renders it for its
// device: a chip that stays as it is (a silent flight) makes no change
// that would render it, and without this its whole run waited in the
// mixer's sinks for the end. Samples are placed by virtual time, so where
// the rendering stops makes no difference to them.
//
// Called where the board synchronises with the host: interrupts enabled,
// no handler running, every request due delivered, so no handler can
// change a chip's sound at a moment before the one rendered to.
#include "platform/board/Clock.h"
#include "platform/machine/Machine.h"

namespace pc {

class RetraceSound {
 public:
  void serve(Machine& m) {
    if (m.now() < due_) return;
    due_ = m.vga.nextRetraceStart(m.now());
    m.audio.flush();
  }

 private:
  Time due_ = 0;
};

}  // namespace pc
