#pragma once
// A plain real-time frontend without a window: the virtual clock follows
// the host's steady clock by the same pacer as the window's (RealTimePacer:
// the same sleep, the same catch-up and the same rule for a stall).
// Scripted input plays on the same clock; there is no picture. It stands in
// until a frontend with a window takes over.
#include <cstdint>
#include <memory>

#include "platform/frontends/headless/RetraceSound.h"
#include "platform/host/pacing/RealTimePacer.h"
#include "platform/host/script/ScriptPlayer.h"
#include "platform/host/script/TerminalKeys.h"
#include "platform/services/Frontend.h"

namespace pc {

class HostClockFrontend : public Frontend {
 public:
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
  RealTimePacer pacer_;
  bool terminalKeys_ = false;
  bool stopSignalSeen_ = false;  // SIGINT or SIGTERM, made a close request
  TerminalKeys terminal_;
  RetraceSound sound_;
};

}  // namespace pc
