/*
 * Binds a MouseDriver to one Machine, which has to outlive it.
 */
#pragma once

namespace pc {
class Machine;

class MouseDriver {
 public:
  explicit MouseDriver(Machine& machine) : machine_(machine) {}

 private:
  Machine& machine_;
};
}  // namespace pc
