#pragma once
// The headless frontend: no window and no audio device; the clock moves
// only by modelled costs, so a run is the same on any machine. Input comes
// from a script; screenshots and sound go to files.
//
// The watchdog: a run that goes on `watchdog` of virtual time past the
// script's last event (or past its start, without a script) is stopped
// with a message on standard error and exit status kWatchdogStatus: a
// program waiting for a key the script never gives, or one that never ends.
#include <functional>
#include <memory>
#include <string>

#include "platform/frontends/Frontend.h"
#include "platform/host/ScriptPlayer.h"
#include "platform/machine/Clock.h"

namespace pc {

class HeadlessFrontend : public Frontend {
 public:
  static constexpr int kWatchdogStatus = 3;

  // `script` may be null (no input). `stop` is called with the exit status
  // when the watchdog fires; by default it finishes the run with exit().
  HeadlessFrontend(Machine& machine, std::unique_ptr<ScriptPlayer> script, Time watchdog);

  // Puts the script's first event and the watchdog on the clock.
  void start();
  void setStop(std::function<void(int)> stop) { stop_ = std::move(stop); }

  bool realTime() const override { return false; }
  std::uint64_t framesShown() const { return frames_; }
  void present(Machine&) override { ++frames_; }

  bool failed() const { return script_ && script_->failed(); }
  Time watchdogTime() const;
  // The message the watchdog gives at the present moment.
  std::string watchdogMessage() const;

 private:
  void fire();

  Machine& machine_;
  std::unique_ptr<ScriptPlayer> script_;
  Time watchdog_;
  std::uint64_t frames_ = 0;
  std::function<void(int)> stop_;
};

}  // namespace pc
