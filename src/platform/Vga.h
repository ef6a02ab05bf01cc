/*
 * Links a Vga to a Machine that must stay alive longer.
 */
#pragma once
#include "platform/IoBus.h"

namespace pc {
class Machine;

class Vga {
 public:
  explicit Vga(Machine& machine) : machine_(machine) {}

 private:
  Machine& machine_;
};
}  // namespace pc
