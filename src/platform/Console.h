#pragma once

namespace pc {
class Machine;

class Console {
 public:
  explicit Console(Machine& machine) : machine_(machine) {}

 private:
  Machine& machine_;
};
}  // namespace pc
