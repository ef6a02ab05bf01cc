// Feeds arbitrary bytes to the input-script parser: it must never read or
// write out of bounds; a script it accepts is in time order, within the
// latest time a script may name, and every event keeps to its ranges; the
// message of one it refuses holds no control characters.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "platform/host/script/Script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  std::string error;
  auto script = pc::Script::Parse(in, "fuzz.txt", &error);
  if (!script) {
    if (error.rfind("fuzz.txt:", 0) != 0) std::abort();
    // Whatever the line held, the message drives no terminal.
    for (char c : error)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) std::abort();
    return 0;
  }
  std::uint64_t last = 0;
  using Kind = pc::ScriptEvent::Kind;
  for (const pc::ScriptEvent& e : script->events()) {
    if (e.atMs < last || e.atMs > pc::Script::kMaxMs) std::abort();
    last = e.atMs;
    // The time as the player schedules it must not wrap.
    if (pc::ClocksFromMilliseconds(e.atMs) / pc::kPitHz != e.atMs / 1000) std::abort();
    // Nor does the last pulse of a line lie past the latest time.
    if (e.end() < e.at || e.end() >= pc::ClocksFromMilliseconds(pc::Script::kMaxMs + 1)) std::abort();
    switch (e.kind) {
      case Kind::Key:
        if (e.keys.size() != 1) std::abort();
        break;
      case Kind::Joystick:
        if (e.index < 0 || e.index > 3 || !(std::fabs(e.position) <= 1.0)) std::abort();
        break;
      case Kind::Button:
        if (e.index < 0 || e.index > 3) std::abort();
        break;
      case Kind::Mouse:
        if (std::abs(e.dx) > pc::Script::kMaxMouseStep || std::abs(e.dy) > pc::Script::kMaxMouseStep) std::abort();
        break;
      case Kind::Ppm:
        if (e.intervals.size() > std::size_t(pc::Script::kMaxPpmChannels)) std::abort();
        for (int us : e.intervals)
          if (us <= 0 || us > pc::Script::kMaxPpmIntervalUs) std::abort();
        break;
      case Kind::Screenshot:
        if (e.path.empty()) std::abort();
        break;
      case Kind::Pulses:
        if (e.intervals.size() > std::size_t(pc::Script::kMaxPpmChannels) + 1 || e.repeat < 0 ||
            e.repeat > pc::Script::kMaxRepeat || e.from < e.at)
          std::abort();
        for (int clocks : e.intervals)
          if (clocks <= 0 || clocks > pc::Script::kMaxPulseClocks) std::abort();
        // The frames after "then": a gap of at most a second, then intervals.
        if (e.then.size() % (e.intervals.size() + 1) != 0) std::abort();
        for (std::size_t i = 0; i < e.then.size(); ++i) {
          const int v = e.then[i];
          const bool gap = i % (e.intervals.size() + 1) == 0;
          if (v <= 0 || v > (gap ? static_cast<int>(pc::kPitHz) : pc::Script::kMaxPulseClocks)) std::abort();
        }
        break;
      case Kind::Catchup: {
        if (e.to < e.at || e.catchups.size() % 2 != 0) std::abort();
        // Each catch-up after "then" starts no earlier than the one before
        // ended, and moves the clock on.
        pc::Time end = e.to;
        for (std::size_t i = 0; i < e.catchups.size(); i += 2) {
          if (e.catchups[i] < end || e.catchups[i + 1] < e.catchups[i]) std::abort();
          end = e.catchups[i + 1];
        }
        if (end >= pc::ClocksFromMilliseconds(pc::Script::kMaxMs + 1)) std::abort();
        break;
      }
      case Kind::Text:
      case Kind::Quit:
      case Kind::Recording: break;
    }
  }
  return 0;
}
