#include "platform/frontends/headless/HostClockFrontend.h"

#include <thread>

#include "platform/dos/Files.h"
#include "platform/machine/Machine.h"

namespace pc {

HostClockFrontend::HostClockFrontend(Machine& machine, std::unique_ptr<ScriptPlayer> script)
    : machine_(machine), script_(std::move(script)) {}

void HostClockFrontend::start() {
  origin_ = std::chrono::steady_clock::now();
  originVirtual_ = machine_.now();
  if (script_) script_->start();
}

void HostClockFrontend::synchronise(Machine& machine) {
  using namespace std::chrono;
  const auto elapsed = duration_cast<microseconds>(steady_clock::now() - origin_).count();
  const Time host = originVirtual_ + ClocksFromMicroseconds(static_cast<std::uint64_t>(elapsed));
  const Time now = machine.now();
  if (!stopSignalSeen_ && StopSignalReceived()) {
    stopSignalSeen_ = true;
    machine.console.requestClose();
  }
  if (terminalKeys_) terminal_.poll(machine);
  if (now > host) {
    std::this_thread::sleep_for(microseconds(MicrosecondsFromClocks(now - host)));
  } else if (host - now > kMaxCatchUp) {
    // A stall: forget the backlog, carry on from here.
    origin_ = steady_clock::now();
    originVirtual_ = now;
  } else if (host > now) {
    machine.advanceTo(host);
  }
}

}  // namespace pc
