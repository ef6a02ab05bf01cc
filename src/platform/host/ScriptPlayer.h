#pragma once
// Plays an input script into the machine: each event is put on the clock at
// its own virtual time (one at a time, the next when the last has run) and
// handed to the device behind it: the key buffer, the game port, the mouse
// driver, the parallel port's pulse train, a screenshot file, or a close
// request.
#include <cstddef>
#include <string>

#include "platform/host/Script.h"
#include "platform/machine/Clock.h"

namespace pc {

class Machine;

class ScriptPlayer {
 public:
  ScriptPlayer(Machine& machine, Script script) : machine_(machine), script_(std::move(script)) {}
  ScriptPlayer(const ScriptPlayer&) = delete;
  ScriptPlayer& operator=(const ScriptPlayer&) = delete;

  // Screenshot paths of the script that are relative are taken from this
  // folder (the one the run started in), whatever the current folder is.
  void setHostFolder(std::string folder) { hostFolder_ = std::move(folder); }

  // Puts the first event on the clock.
  void start();
  const Script& script() const { return script_; }
  // The virtual time of the last event.
  Time lastEventTime() const { return ClocksFromMilliseconds(script_.lastMs()); }
  bool finished() const { return next_ >= script_.events().size(); }
  // A screenshot could not be written (the reason went to standard error).
  bool failed() const { return failed_; }

  // Carries out one event now.
  void apply(const ScriptEvent& event);

 private:
  void scheduleNext();

  Machine& machine_;
  Script script_;
  std::size_t next_ = 0;
  bool failed_ = false;
  std::string hostFolder_;
};

}  // namespace pc
