#pragma once
// A plain real-time frontend without a window: the virtual clock follows
// the host's steady clock, the process sleeps while virtual time runs
// ahead, and after a stall the backlog is dropped rather than raced
// through. Scripted input plays on the same clock; there is no picture. It stands in until a
// frontend with a window takes over.
#include <chrono>
#include <memory>

#include "platform/frontends/Frontend.h"
#include "platform/host/ScriptPlayer.h"
#include "platform/host/TerminalKeys.h"

namespace pc {

class HostClockFrontend : public Frontend {
 public:
  // The largest lag the clock makes up at once.
  static constexpr Time kMaxCatchUp = kPitHz / 10;

  HostClockFrontend(Machine& machine, std::unique_ptr<ScriptPlayer> script);
  void start();

  bool realTime() const override { return true; }
  void synchronise(Machine& machine) override;
  void idle(Machine& machine) override { synchronise(machine); }
  // No window: a program that asks gets no picture, and from then on its
  // keys come from the terminal.
  bool hasPicture() override {
    terminalKeys_ = true;
    return false;
  }
  bool failed() const { return script_ && script_->failed(); }

 private:
  Machine& machine_;
  std::unique_ptr<ScriptPlayer> script_;
  std::chrono::steady_clock::time_point origin_;
  Time originVirtual_ = 0;
  bool terminalKeys_ = false;
  bool stopSignalSeen_ = false;  // SIGINT or SIGTERM, made a close request
  TerminalKeys terminal_;
};

}  // namespace pc
