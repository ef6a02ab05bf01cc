#include "platform/host/script/ScriptPlayer.h"

#include <cstdio>

#include "platform/dos/Printable.h"
#include "platform/host/capture/Png.h"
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

namespace {

const char* CallName(ScriptPlayer::Call call) {
  switch (call) {
    case ScriptPlayer::Call::Frame: return "showing a frame";
    case ScriptPlayer::Call::Poll: return "waiting for input";
    case ScriptPlayer::Call::Step: break;
  }
  return "running on";
}

// What a line hands over, for the message of a replay that parted.
std::string EventName(const ScriptEvent& e) {
  using Kind = ScriptEvent::Kind;
  switch (e.kind) {
    case Kind::Key:
    case Kind::Text: return "key press";
    case Kind::Joystick: return "stick movement";
    case Kind::Button: return "button";
    case Kind::Mouse: return "mouse motion";
    case Kind::Ppm:
    case Kind::Pulses: return "transmitter pulses";
    case Kind::Screenshot: return "screenshot";
    case Kind::Quit: return "close request";
    case Kind::Catchup: return "catch-up";
    default: break;
  }
  return "event";
}

}  // namespace

void ScriptPlayer::noteLate(const std::string& what, int line, Time due) {
  if (due >= machine_.now() || warnedLate_) return;
  warnedLate_ = true;
  // The recorded run made a call to the platform at `due` and was handed
  // the event there; this one made none from its call before to now.
  std::string text = "replay: the run no longer follows the recording: the " + what + " of line " +
                     std::to_string(line) + ", due at " + ScriptTime(due) + " ms, came at " +
                     ScriptTime(machine_.now()) + " ms: the recorded run called the platform at " + ScriptTime(due) +
                     " ms, this one ";
  if (called_ && lastCallAt_ < due)
    text += "made no call from " + ScriptTime(lastCallAt_) + " ms (" + CallName(lastCall_) + ") to " +
            ScriptTime(callAt_) + " ms (" + CallName(call_) + ")";
  else
    text += "made its first call at " + ScriptTime(callAt_) + " ms (" + CallName(call_) + ")";
  text += "; its program or its start differs from the recording's";
  std::fprintf(stderr, "%s\n", text.c_str());
}

void ScriptPlayer::serve(Call call) {
  called_ = calls_ > 0;
  ++calls_;
  lastCall_ = call_;
  lastCallAt_ = callAt_;
  call_ = call;
  callAt_ = machine_.now();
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
    if (e.kind != ScriptEvent::Kind::Recording && !e.isStart()) noteLate(EventName(e), e.line, e.at);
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
    case Kind::Recording:
    case Kind::Arguments:
    case Kind::Environment:
    case Kind::File: break;  // the start is taken before the program starts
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
