/*
 * Attaches a Pit to its Machine by reference for its whole life.
 */
#pragma once
#include "platform/IoBus.h"

namespace pc {
class Machine;

class Pit {
 public:
  explicit Pit(Machine& machine) : machine_(machine) {}

 private:
  Machine& machine_;
};
}  // namespace pc
