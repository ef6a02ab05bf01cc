#include "platform/host/ScriptPlayer.h"

#include <cstdio>

#include "platform/dos/Printable.h"
#include "platform/host/Png.h"
#include "platform/machine/Machine.h"

namespace pc {

void ScriptPlayer::start(bool serve) {
  // A script that moves an axis has a stick plugged in on it from the
  // start, centred until its first line: the program finds the joystick
  // when it looks at start-up, before the first movement is due.
  for (int axis = 0; axis < 4; ++axis)
    if (script_.axesMoved() & (1u << axis)) machine_.gamePort.setAxisPresent(axis, true);
  serving_ = serve;
  if (!serving_) scheduleNext();
}

void ScriptPlayer::scheduleNext() {
  if (finished()) return;
  machine_.clock.schedule(next_.at, [this] {
    apply(next_);
    readNext();
    scheduleNext();
  });
}

void ScriptPlayer::noteLate(const char* what, int line, Time due) {
  if (due >= machine_.now() || warnedLate_) return;
  warnedLate_ = true;
  std::fprintf(stderr,
               "replay: the run no longer follows the recording: the %s of line %d, due at %s ms, came at "
               "%s ms\n",
               what, line, ScriptTime(due).c_str(), ScriptTime(machine_.now()).c_str());
}

void ScriptPlayer::serve() {
  // The next event is read before this one acts: a catch-up runs the
  // machine on, and the frontend's call at its new moment serves from
  // there too. A catch-up of a catchup line's "then" comes first at its
  // moment: the live clock catches up in the first call at one, before it
  // hands anything over.
  while (serving_) {
    const Time now = machine_.now();
    const bool eventDue = pending_ && next_.at <= now;
    if (catchups_ && catchups_->catchups[catchupNext_] <= now &&
        (!eventDue || catchups_->catchups[catchupNext_] <= next_.at)) {
      const Time at = catchups_->catchups[catchupNext_], to = catchups_->catchups[catchupNext_ + 1];
      noteLate("catch-up", catchups_->line, at);
      catchupNext_ += 2;
      if (catchupNext_ >= catchups_->catchups.size()) catchups_.reset();
      if (to > machine_.now()) machine_.advanceTo(to);
      continue;
    }
    if (!eventDue) break;
    const ScriptEvent e = std::move(next_);
    readNext();
    if (e.kind != ScriptEvent::Kind::Recording) noteLate("event", e.line, e.at);
    apply(e);
  }
}

void ScriptPlayer::playFrame(const std::shared_ptr<const ScriptEvent>& line, std::size_t k, Time at) {
  // Frames 0 to `repeat` are the line's own; those after come from its
  // "then" words, each with its own gap and intervals.
  const ScriptEvent& e = *line;
  const std::size_t n = e.intervals.size() + 1;
  const auto repeats = static_cast<std::size_t>(e.repeat);
  const std::size_t frames = repeats + 1 + e.thenFrames();
  if (k + 1 < frames) {
    const Time next = at + (k < repeats ? e.every : static_cast<Time>(e.then[(k - repeats) * n]));
    machine_.clock.schedule(at, [this, line, k, next] { playFrame(line, k + 1, next); });
  }
  const int* intervals = k <= repeats ? e.intervals.data() : &e.then[(k - repeats - 1) * n + 1];
  machine_.lpt.pulse(at);
  for (std::size_t i = 0; i + 1 < n; ++i) machine_.lpt.pulse(at += static_cast<Time>(intervals[i]));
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
    case Kind::Ppm: machine_.lpt.setPulseTrain(e.intervals, std::max(e.from, machine_.now())); break;
    case Kind::Screenshot: {
      std::string error;
      if (!WriteScreenshot(hostFolder_, e.path, machine_.display.snapshot(), &error)) {
        std::fprintf(stderr, "screenshot (script line %d): %s\n", e.line,
                     Printable(error, kPrintableMessageLength).c_str());
        failed_ = true;
      }
      break;
    }
    case Kind::Quit: machine_.console.requestClose(); break;
    case Kind::Recording: break;
    case Kind::Catchup:
      // Only a served recording follows the live clock; in a window the
      // real clock does its own catching up.
      if (!serving_) break;
      // The line's later catch-ups are served as they come due.
      if (!e.catchups.empty()) {
        catchups_ = std::make_shared<const ScriptEvent>(e);
        catchupNext_ = 0;
      }
      if (e.to > machine_.now()) machine_.advanceTo(e.to);
      break;
    case Kind::Pulses: playFrame(std::make_shared<const ScriptEvent>(e), 0, e.from); break;
  }
}

}  // namespace pc
