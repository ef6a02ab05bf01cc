#include "platform/machine/Machine.h"

#include <memory>

namespace pc {

namespace {
// The holder is never destroyed: routines that run at exit (the process
// entry's finish, a program's own at-exit reports) may still use the
// machine after every static destructor has run.
std::unique_ptr<Machine>& Instance() {
  static auto* machine = new std::unique_ptr<Machine>;
  return *machine;
}
}  // namespace

Machine::Machine()
    : bios(*this),
      console(*this, bios, frontend_),
      mouse(*this),
      display(*this, frontend_),
      bgi(*this, bios, frontend_) {
  // The BIOS and the mouse driver hook their vectors once the table exists.
  bios.powerOn();
  mouse.powerOn();
}

Machine::~Machine() {
  if (current_ == this) current_ = nullptr;
}

Machine* Machine::current_ = nullptr;

Machine& Machine::powerOn() {
  auto& machine = Instance();
  if (!machine) machine = std::make_unique<Machine>();
  current_ = machine.get();
  return *machine;
}

void Machine::reset() {
  // The new machine starts with no frontend: tests set their own.
  auto& machine = Instance();
  machine.reset();
  machine = std::make_unique<Machine>();
  current_ = machine.get();
}

}  // namespace pc
