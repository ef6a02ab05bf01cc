#include "platform/host/ScriptPlayer.h"

#include <cstdio>

#include "platform/host/Png.h"
#include "platform/machine/Machine.h"

namespace pc {

void ScriptPlayer::start() {
  // A script that moves an axis has a stick plugged in on it from the
  // start, centred until its first line: the program finds the joystick
  // when it looks at start-up, before the first movement is due.
  for (const ScriptEvent& e : script_.events())
    if (e.kind == ScriptEvent::Kind::Joystick) machine_.gamePort.setAxisPresent(e.index, true);
  scheduleNext();
}

void ScriptPlayer::scheduleNext() {
  if (finished()) return;
  const ScriptEvent& e = script_.events()[next_];
  machine_.clock.schedule(ClocksFromMilliseconds(e.atMs), [this] {
    apply(script_.events()[next_]);
    ++next_;
    scheduleNext();
  });
}

void ScriptPlayer::apply(const ScriptEvent& e) {
  using Kind = ScriptEvent::Kind;
  switch (e.kind) {
    case Kind::Key:
    case Kind::Text:
      for (KeyCode k : e.keys) machine_.console.keyboard.push(k);
      break;
    case Kind::Joystick: machine_.gamePort.setAxis(e.index, e.position); break;
    case Kind::Button: machine_.gamePort.setButton(e.index, e.down); break;
    case Kind::Mouse: machine_.mouse.move(e.dx, e.dy); break;
    case Kind::Ppm: machine_.lpt.setPulseTrain(e.intervals, machine_.now()); break;
    case Kind::Screenshot: {
      std::string error;
      std::string path = e.path;
      if (!hostFolder_.empty() && !path.empty() && path[0] != '/') path = hostFolder_ + "/" + path;
      if (!WritePng(path, machine_.display.snapshot(), &error)) {
        std::fprintf(stderr, "screenshot (script line %d): %s\n", e.line, error.c_str());
        failed_ = true;
      }
      break;
    }
    case Kind::Quit: machine_.console.requestClose(); break;
  }
}

}  // namespace pc
