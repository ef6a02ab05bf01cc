#pragma once
// Plays an input script into the machine: each event is handed to the
// device behind it (the key buffer, the game port, the mouse driver, the
// parallel port's pulses, a screenshot file, or a close request).
//
// A written script's events go on the clock, each at its own virtual time
// (one at a time, the next when the last has run). A recording of a live
// run is served instead: its events are handed over in the frontend's
// first call at their moment (serve), as the live frontend handed them
// over, and its catch-ups move the clock on as the live clock moved. A
// recording played in a window goes on the clock like a written script,
// and its catch-ups are left to the real clock.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/board/Clock.h"
#include "platform/host/script/Script.h"

namespace pc {

class Machine;

class ScriptPlayer {
 public:
  ScriptPlayer(Machine& machine, Script script) : machine_(machine), script_(std::move(script)), reader_(script_) {
    readNext();
  }
  ScriptPlayer(const ScriptPlayer&) = delete;
  ScriptPlayer& operator=(const ScriptPlayer&) = delete;

  // The script's screenshots (plain file names) go to this folder (the one
  // the run started in), whatever the current folder is; never over a file
  // that is not a screenshot of the program's.
  void setHostFolder(std::string folder) { hostFolder_ = std::move(folder); }

  // Puts the first event on the clock; with `serve`, leaves the events to
  // serve() instead (a recording, headless).
  void start(bool serve = false);
  const Script& script() const { return script_; }
  // The virtual time of the last event (of the last pulse it plays).
  Time lastEventTime() const { return script_.lastTime(); }
  bool finished() const { return !pending_ && !catchups_; }
  // A screenshot could not be written (the reason went to standard error).
  bool failed() const { return failed_; }

  // The frontend's call a recording's events are served in.
  enum class Call { Step, Frame, Poll };  // synchronise, present, idle
  // Hands over every event due by now (a recording's events, served).
  void serve(Call call = Call::Step);
  // Carries out one event now.
  void apply(const ScriptEvent& event);

 private:
  void scheduleNext();
  // Reads the next event of the script into next_.
  void readNext() { pending_ = reader_.next(next_); }
  // Says once that the replay parted from the recording, when `due` has
  // passed: what was due, and the calls this run made instead.
  void noteLate(const std::string& what, int line, Time due);
  // The pulses of frame `k` of a pulses line, which begins `at`, the next
  // frame's put on the clock at this one's start. The line is held for as
  // long as its frames play.
  void playFrame(const std::shared_ptr<const ScriptEvent>& e, std::size_t k, Time at);

  Machine& machine_;
  Script script_;
  // The events are read from the script as they come due: the next one
  // waits in next_ (when pending_).
  Script::Reader reader_;
  ScriptEvent next_;
  bool pending_ = false;
  bool failed_ = false;
  bool serving_ = false;
  bool warnedLate_ = false;
  // The call being served and the one before it, with their moments.
  Call call_ = Call::Step;
  Time callAt_ = 0;
  bool called_ = false;  // a call was served before this one
  std::uint64_t calls_ = 0;
  Call lastCall_ = Call::Step;
  Time lastCallAt_ = 0;
  // The catchup line whose catch-ups after "then" are still to come, and
  // the place of the next in its list.
  std::shared_ptr<const ScriptEvent> catchups_;
  std::size_t catchupNext_ = 0;
  std::string hostFolder_;
};

}  // namespace pc
