#pragma once
// The virtual PC: one clock, the port bus with its chips, the interrupt
// vectors, the BIOS and the console. One instance serves the program; tests
// make a fresh one with Machine::reset().
#include <array>
#include <memory>

#include "platform/dos/Interrupts.h"
#include "platform/frontends/Frontend.h"
#include "platform/machine/Audio.h"
#include "platform/machine/Clock.h"
#include "platform/machine/GamePort.h"
#include "platform/machine/IoBus.h"
#include "platform/machine/Lpt.h"
#include "platform/machine/Opl2.h"
#include "platform/machine/Pic.h"
#include "platform/machine/Pit.h"
#include "platform/machine/Speaker.h"
#include "platform/machine/Vga.h"
#include "platform/services/BgiService.h"
#include "platform/services/BiosService.h"
#include "platform/services/Console.h"
#include "platform/services/DisplayService.h"
#include "platform/services/MouseDriver.h"

namespace pc {

// Virtual time of one port access: about a microsecond, as on the ISA bus.
constexpr Time kPortAccessCost = 1;
// The frontend hears from the machine at least this often.
constexpr Time kSyncInterval = kPitHz / 1000;

class Machine {
 public:
  Machine();
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  static Machine& get() { return current_ ? *current_ : powerOn(); }
  // Throws the current machine away and powers on a new one (tests).
  static void reset();

  // Declared in the order they power on: the chips map their own ports.
  Clock clock;
  IoBus bus;
  Pic pic;
  Pit pit;
  Vga vga;
  Lpt lpt;
  GamePort gamePort;
  Opl2 opl2;
  Speaker speaker;
  Audio audio;  // mixes the OPL2 and the speaker for the attached sinks
  Bios bios;
  Console console;
  MouseDriver mouse;
  Display display;
  Bgi bgi;  // the graphics library's state

  void setFrontend(Frontend* frontend) { frontend_ = frontend ? frontend : &nullFrontend_; }
  Frontend& frontend() { return *frontend_; }

  // --- time
  Time now() const { return clock.now(); }
  // The cost of one platform call: the clock moves on, due events run and
  // interrupts are delivered.
  void spend(Time clocks) { advanceTo(clock.now() + clocks); }
  // The program waits until `when` (never backwards).
  void advanceTo(Time when) {
    runEventsUntil(when);
    if (clock.now() < when) clock.set(when);
    deliverInterrupts();
    // No synchronisation while a handler runs with the clock set back to its
    // request's moment: a frontend catching up with the host would move the
    // clock on under the handler, and the count it latches would no longer
    // be that of its own moment (nor could now - lastSync_ be taken then).
    // Nor while interrupts are disabled, where the program may be inside a
    // handler too: the first call after they are enabled again synchronises,
    // so a program that spends most of its time in such sections (the
    // joystick's sampling loops) still gets the host's input and pacing.
    if (!synchronising_ && handlerDepth_ == 0 && interruptsEnabled_ && clock.now() >= lastSync_ + kSyncInterval)
      synchroniseFrontend();
  }
  // Schedules a hardware interrupt request on `irq` for time `when`.
  void scheduleIrq(int irq, Time when);
  // An edge on `irq` now (from a chip that is running an event).
  void raiseIrq(int irq, Time when);

  // --- interrupts
  InterruptHandler vector(int n) const { return vectors_[n & 0xFF]; }
  void setVector(int n, InterruptHandler h) { vectors_[n & 0xFF] = h; }
  bool interruptsEnabled() const { return interruptsEnabled_; }
  void disableInterrupts() { interruptsEnabled_ = false; }
  void enableInterrupts();
  // Delivers every request the PIC lets through, in priority order, each
  // with the clock set back to its request's time while the handler runs.
  void deliverInterrupts() {
    if (interruptsEnabled_ && pic.anyUnmasked()) deliverPending();
  }

 private:
  // The first call of get() (or a call after the machine was thrown away).
  static Machine& powerOn();
  void runEventsUntil(Time limit) {
    if (clock.hasDue(limit)) runDueEvents(limit);
  }
  void runDueEvents(Time limit);
  void synchroniseFrontend();
  void deliverPending();

  static Machine* current_;

  std::array<InterruptHandler, 256> vectors_{};
  bool interruptsEnabled_ = true;
  bool synchronising_ = false;
  int handlerDepth_ = 0;  // interrupt handlers running now
  Time lastSync_ = 0;
  Frontend nullFrontend_;
  Frontend* frontend_ = &nullFrontend_;
};

}  // namespace pc
