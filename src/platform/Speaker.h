/*
 * Refers a Speaker to its Machine, which must exist first.
 */
#pragma once
#include "platform/IoBus.h"

namespace pc {
class Machine;

class Speaker {
 public:
  explicit Speaker(Machine& machine) : machine_(machine) {}

 private:
  Machine& machine_;
};
}  // namespace pc
