// The headless frontend: deterministic clock, scripted input, files out.
#include "platform/frontends/headless/HeadlessFrontend.h"

#include <cstdio>
#include <cstdlib>

#include "platform/dos/Files.h"
#include "platform/machine/Machine.h"
#include "platform/services/Process.h"

namespace pc {

HeadlessFrontend::HeadlessFrontend(Machine& machine, std::unique_ptr<ScriptPlayer> script, Time watchdog)
    : machine_(machine), script_(std::move(script)), watchdog_(watchdog) {
  // Leaving through std::exit runs the atexit handlers, so the FinishRun that main.cpp registers
  // still completes the WAV file and the video.
  stop_ = [](int status) {
    std::fflush(stdout);
    std::exit(status);
  };
}

void HeadlessFrontend::start() {
  // Without a script both flags stay false; serve() relies on this, as it uses script_ unchecked
  // once serving_ is set.
  serving_ = script_ && script_->script().recorded();
  watchPulses_ = script_ && script_->script().givesPulses();
  if (script_) script_->start(serving_);
  machine_.clock.schedule(watchdogTime(), [this] { fire(); });
}

// In PIT ticks of virtual time; without a script the limit counts from 0.
Time HeadlessFrontend::watchdogTime() const { return (script_ ? script_->lastEventTime() : 0) + watchdog_; }

std::string HeadlessFrontend::watchdogMessage() const {
  char text[256];
  // Adding half of kPitHz rounds to the nearest millisecond instead of down.
  const unsigned long long ms = (machine_.now() * 1000 + kPitHz / 2) / kPitHz;
  const double seconds = static_cast<double>(watchdog_) / static_cast<double>(kPitHz);
  if (machine_.console.waitingForKey()) {
    std::snprintf(text, sizeof text,
                  "headless: stopped at %llu ms: the program waits for a key, but the input script "
                  "has no more events",
                  ms);
  } else {
    std::snprintf(text, sizeof text,
                  "headless: stopped at %llu ms: the program ran %.1f s past the input script's last "
                  "event without ending",
                  ms, seconds);
  }
  return text;
}

void HeadlessFrontend::serve(Machine& m, ScriptPlayer::Call call) {
  // The flag latches, so a stop signal becomes one close request, not one at each call.
  if (!stopSignalSeen_ && StopSignalReceived()) {
    stopSignalSeen_ = true;
    m.console.requestClose();
  }
  // Comes before the early return below, so pulses are watched even while interrupts are disabled.
  if (watchPulses_) {
    const PulseWatch::Change change =
        pulseWatch_.update(m.now(), m.lpt.irqEnabled(), m.lpt.pulseCount(), m.lpt.lastPulseAt());
    const std::string line = PulseWatch::Line(change, "the input script");
    if (!line.empty()) std::fprintf(stderr, "%s\n", line.c_str());
  }
  // The live frontend acts only with interrupts enabled, and once a moment.
  if (!serving_ || !m.interruptsEnabled() || (served_ && m.now() == servedAt_)) return;
  // Marked before the script runs, so a nested call at the same tick would return at once.
  served_ = true;
  servedAt_ = m.now();
  script_->serve(call);
  // Read again in case serving moved the clock; otherwise the next call at this same moment would
  // serve twice.
  servedAt_ = m.now();
}

void HeadlessFrontend::fire() {
  std::fprintf(stderr, "%s\n", watchdogMessage().c_str());
  stop_(kWatchdogStatus);
}

}  // namespace pc
