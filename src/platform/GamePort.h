/*
 * Keeps a reference to its Machine, so a GamePort cannot be reassigned.
 */
#pragma once
#include "platform/IoBus.h"

namespace pc {
class Machine;

class GamePort {
 public:
  explicit GamePort(Machine& machine) : machine_(machine) {}

 private:
  Machine& machine_;
};
}  // namespace pc
