/*
 * Ties a Bios to the Machine passed in, which must outlive it.
 */
#pragma once

namespace pc {
class Machine;

class Bios {
 public:
  explicit Bios(Machine& machine) : machine_(machine) {}

 private:
  Machine& machine_;
};
}  // namespace pc
