/*
 * Stores the Machine by reference; the Lpt does not own it.
 */
#pragma once
#include "platform/IoBus.h"

namespace pc {
class Machine;

class Lpt {
 public:
  explicit Lpt(Machine& machine) : machine_(machine) {}

 private:
  Machine& machine_;
};
}  // namespace pc
