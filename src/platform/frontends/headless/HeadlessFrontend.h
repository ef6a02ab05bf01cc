#pragma once
// The headless frontend: no window and no audio device; the clock moves
// only by modelled costs, so a run is the same on any machine. Input comes
// from a script; screenshots and sound go to files, the sound rendered
// once a retrace (RetraceSound) as the window renders it for its device.
//
// SIGINT and SIGTERM are a close request, as closing the window is: the
// program ends its normal way, its files completed.
//
// A script that gives transmitter pulses (a ppm or a pulses line) is the
// pulse source: when the program listens and its pulses stop for two
// seconds, or come back, standard error says so (PulseWatch). A script
// without any leaves the program without a transmitter, and says nothing.
//
// The watchdog: a run that goes on `watchdog` of virtual time past the
// script's last event (or past its start, without a script) is stopped
// with a message on standard error and exit status kWatchdogStatus: a
// program waiting for a key the script never gives, or one that never ends.
#include <functional>
#include <memory>
#include <string>

#include "platform/board/Clock.h"
#include "platform/frontends/headless/RetraceSound.h"
#include "platform/host/devices/PulseWatch.h"
#include "platform/host/script/ScriptPlayer.h"
#include "platform/services/Frontend.h"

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
  // A recording is served where the live frontend handed its events over:
  // in the first of these calls at each moment.
  void synchronise(Machine& m) override {
    serve(m, ScriptPlayer::Call::Step);
    sound_.serve(m);
  }
  void present(Machine& m) override {
    ++frames_;
    serve(m, ScriptPlayer::Call::Frame);
  }
  void idle(Machine& m) override { serve(m, ScriptPlayer::Call::Poll); }

  bool failed() const { return script_ && script_->failed(); }
  Time watchdogTime() const;
  // The message the watchdog gives at the present moment.
  std::string watchdogMessage() const;

 private:
  void fire();
  void serve(Machine& m, ScriptPlayer::Call call);

  Machine& machine_;
  std::unique_ptr<ScriptPlayer> script_;
  Time watchdog_;
  std::uint64_t frames_ = 0;
  std::function<void(int)> stop_;
  bool serving_ = false;
  bool served_ = false;  // a moment has been served, servedAt_
  Time servedAt_ = 0;
  bool stopSignalSeen_ = false;
  bool watchPulses_ = false;  // the script is the pulse source
  PulseWatch pulseWatch_;
  RetraceSound sound_;
};

}  // namespace pc
