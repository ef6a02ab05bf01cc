/*
 * Holds the Machine an Opl2 is built with, without owning it.
 */
#pragma once
#include "platform/IoBus.h"

namespace pc {
class Machine;

class Opl2 {
 public:
  explicit Opl2(Machine& machine) : machine_(machine) {}

 private:
  Machine& machine_;
};
}  // namespace pc
