#include "platform/machine/Machine.h"

#include <algorithm>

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
    : pic(bus),
      pit(*this),
      vga(*this),
      lpt(*this),
      gamePort(*this),
      opl2(*this),
      speaker(*this),
      audio(*this),
      bios(*this),
      console(*this),
      mouse(*this),
      display(*this),
      bgi(*this) {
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

void Machine::synchroniseFrontend() {
  synchronising_ = true;
  lastSync_ = clock.now();
  frontend_->synchronise(*this);
  synchronising_ = false;
}

void Machine::runDueEvents(Time limit) {
  while (auto due = clock.takeDue(limit)) {
    if (clock.now() < due->first) clock.set(due->first);
    due->second();
    deliverInterrupts();
  }
}

void Machine::scheduleIrq(int irq, Time when) {
  clock.schedule(when, [this, irq, when] { raiseIrq(irq, when); });
}

void Machine::raiseIrq(int irq, Time when) { pic.request(irq, when); }

void Machine::enableInterrupts() {
  interruptsEnabled_ = true;
  deliverInterrupts();
}

void Machine::deliverPending() {
  while (interruptsEnabled_) {
    auto irq = pic.deliverable();
    if (!irq) return;
    Time resume = clock.now();
    Time at = pic.requestTime(*irq);
    pic.acknowledge(*irq);
    clock.set(at);
    interruptsEnabled_ = false;  // as the CPU does on taking an interrupt
    ++handlerDepth_;
    if (InterruptHandler handler = vectors_[Pic::kVectorBase + *irq]) handler();
    --handlerDepth_;
    interruptsEnabled_ = true;  // IRET
    Time spent = clock.now() - at;
    clock.set(std::max(resume + spent, clock.now()));
  }
}

// --- the program's view

std::uint8_t inp(std::uint16_t port) {
  Machine& m = Machine::get();
  m.spend(kPortAccessCost);
  std::uint8_t value = m.bus.read(port);
  return value;
}

void outp(std::uint16_t port, std::uint8_t value) {
  Machine& m = Machine::get();
  m.spend(kPortAccessCost);
  m.bus.write(port, value);
  m.deliverInterrupts();  // an unmask or an end of interrupt may open a line
}

InterruptHandler getvect(int vector) { return Machine::get().vector(vector); }
void setvect(int vector, InterruptHandler handler) { Machine::get().setVector(vector, handler); }
void disable() { Machine::get().disableInterrupts(); }
void enable() { Machine::get().enableInterrupts(); }

}  // namespace pc
