/*
 * Holds scheduled actions in a map whose front is the earliest, and removes them from there or by
 * id.
 */
#include "platform/board/Clock.h"

namespace pc {

Clock::EventId Clock::schedule(Time at, Action action) {
  EventId id = nextId_++;
  events_.emplace(std::make_pair(at, id), std::move(action));
  return id;
}

void Clock::cancel(EventId id) {
  // The key starts with the time, so finding an id takes a search; an unknown id changes nothing.
  for (auto it = events_.begin(); it != events_.end(); ++it) {
    if (it->first.second == id) {
      events_.erase(it);
      return;
    }
  }
}

std::optional<Time> Clock::nextEventTime() const {
  if (events_.empty()) return std::nullopt;
  return events_.begin()->first.first;
}

std::optional<std::pair<Time, Clock::Action>> Clock::takeDue(Time limit) {
  if (!hasDue(limit)) return std::nullopt;
  // The action is off the queue before it runs, so it may schedule or cancel others.
  auto node = events_.extract(events_.begin());
  return std::make_pair(node.key().first, std::move(node.mapped()));
}

void Clock::reset() {
  now_ = 0;
  nextId_ = 1;
  events_.clear();
}

}  // namespace pc
