#pragma once
// The one virtual clock of the PC: it counts PIT input clocks and runs
// scheduled events in time order.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <utility>

namespace pc {

using Time = std::uint64_t;       // PIT input clocks since power-on
constexpr Time kPitHz = 1193182;  // PIT input clocks per second

// Converts between clocks and human units, truncating.
constexpr Time ClocksFromMicroseconds(std::uint64_t us) { return us * kPitHz / 1000000; }
constexpr Time ClocksFromMilliseconds(std::uint64_t ms) { return ms * kPitHz / 1000; }
constexpr std::uint64_t MicrosecondsFromClocks(Time t) { return t * 1000000 / kPitHz; }

class Clock {
 public:
  using EventId = std::uint64_t;
  using Action = std::function<void()>;

  Time now() const { return now_; }
  void set(Time t) { now_ = t; }

  // Events due at the same moment run in the order they were scheduled.
  EventId schedule(Time at, Action action);
  void cancel(EventId id);

  std::optional<Time> nextEventTime() const;
  // True when an event is due at or before `limit` (what takeDue would take).
  bool hasDue(Time limit) const { return !events_.empty() && events_.begin()->first.first <= limit; }
  // Takes the earliest event due at or before `limit` off the queue and
  // returns it with its time; the caller sets the clock and runs it.
  std::optional<std::pair<Time, Action>> takeDue(Time limit);

  void reset();

 private:
  Time now_ = 0;
  EventId nextId_ = 1;
  // Keyed by (time, id): ids grow, so equal times keep scheduling order.
  std::map<std::pair<Time, EventId>, Action> events_;
};

}  // namespace pc
