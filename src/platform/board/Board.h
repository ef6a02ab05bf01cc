#pragma once
// The board of the virtual PC: one clock, the port bus with its chips, the
// sound mixer, the interrupt vectors and the CPU's interrupt flag. It knows
// nothing of the BIOS or DOS services that run on it (machine/Machine.h puts
// them together), nor of the host: at least once per millisecond of virtual
// time it gives whoever runs it a moment to catch up (synchroniseHost).
#include <array>
#include <memory>

#include "platform/board/Audio.h"
#include "platform/board/Clock.h"
#include "platform/board/GamePort.h"
#include "platform/board/IoBus.h"
#include "platform/board/Lpt.h"
#include "platform/board/Opl2.h"
#include "platform/board/Pic.h"
#include "platform/board/Pit.h"
#include "platform/board/Speaker.h"
#include "platform/board/Vga.h"

namespace pc {

// A vector's handler: a plain function (the type of platform/dos/Interrupts.h).
using InterruptHandler = void (*)();

// Virtual time of one port access: about a microsecond, as on the ISA bus.
constexpr Time kPortAccessCost = 1;
// The host hears from the board at least this often.
constexpr Time kSyncInterval = kPitHz / 1000;

class Board {
 public:
  Board();
  virtual ~Board();
  Board(const Board&) = delete;
  Board& operator=(const Board&) = delete;

  // Declared in the order they power on: the chips map their own ports
  // and register their sound with the mixer.
  Clock clock;
  Audio audio;  // the mixer: the chips' sound for the attached sinks
  IoBus bus;
  Pic pic;
  Pit pit;
  Vga vga;
  Lpt lpt;
  GamePort gamePort;
  Opl2 opl2;
  Speaker speaker;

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
    if (!synchronising_ && handlerDepth_ == 0 && interruptsEnabled_ &&
        (syncDue_ || clock.now() >= lastSync_ + kSyncInterval))
      synchronise();
  }
  // The host hears from the board at the next call that spends time, not a
  // millisecond on: after a picture the host may have held the program
  // past the retrace, and what came in meanwhile (timed input, the clock's
  // catch-up) belongs before the program's first look at its input.
  void synchroniseAtNextCall() { syncDue_ = true; }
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

 protected:
  // The host's moment: pump its input, pace the clock (frontends/).
  virtual void synchroniseHost() {}

 private:
  void runEventsUntil(Time limit) {
    if (clock.hasDue(limit)) runDueEvents(limit);
  }
  void runDueEvents(Time limit);
  void synchronise();
  void deliverPending();

  std::array<InterruptHandler, 256> vectors_{};
  bool interruptsEnabled_ = true;
  bool synchronising_ = false;
  bool syncDue_ = false;
  int handlerDepth_ = 0;  // interrupt handlers running now
  Time lastSync_ = 0;
};

}  // namespace pc
