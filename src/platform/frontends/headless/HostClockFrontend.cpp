/*
 * Keeps the virtual clock level with the host's steady clock. start() ties the two together in the
 * pacer, so it must come before the first synchronise(). Each synchronise() takes in close
 * requests and keys, then advances the machine, renders its sound and sleeps last.
 */
#include "platform/frontends/headless/HostClockFrontend.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/dos/Files.h"
#include "platform/machine/Machine.h"
#include "platform/services/Process.h"

namespace pc {

HostClockFrontend::HostClockFrontend(Machine& machine, std::unique_ptr<ScriptPlayer> script)
    : machine_(machine), script_(std::move(script)) {}

namespace {
std::int64_t HostNs() {
  using namespace std::chrono;
  return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

void HostClockFrontend::start() {
  pacer_.start(HostNs(), machine_.now());
  if (script_) script_->start();
}

void HostClockFrontend::synchronise(Machine& machine) {
  // The flag makes a close request once, however often the signal is still reported.
  if (!stopSignalSeen_ && StopSignalReceived()) {
    stopSignalSeen_ = true;
    machine.console.requestClose();
  }
  if (terminalKeys_) terminal_.poll(machine);
  const RealTimePacer::Step step = pacer_.step(HostNs(), machine.now());
  // As in the window: a catch-up stops at the next retrace, for a program
  // polling for it.
  if (step.advanceTo > machine.now())
    machine.advanceTo(std::min(step.advanceTo, machine.vga.nextRetraceStart(machine.now())));
  sound_.serve(machine);
  if (step.sleepNs > 0) std::this_thread::sleep_for(std::chrono::nanoseconds(step.sleepNs));
}

}  // namespace pc
