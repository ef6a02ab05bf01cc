/*
 * Runs due events one at a time, offering interrupts after each, and charges a handler's time to
 * the program it interrupted.
 */
#include "platform/board/Board.h"

#include <algorithm>

namespace pc {

Board::Board()
    : audio(clock), pic(bus), pit(*this), vga(*this), lpt(*this), gamePort(*this), opl2(*this), speaker(*this) {}

Board::~Board() = default;

void Board::synchronise() {
  synchronising_ = true;
  // Cleared before the host's turn, so a request made during that turn survives to the next call.
  syncDue_ = false;
  lastSync_ = clock.now();
  synchroniseHost();
  synchronising_ = false;
}

void Board::runDueEvents(Time limit) {
  while (auto due = clock.takeDue(limit)) {
    if (clock.now() < due->first) clock.set(due->first);
    due->second();
    deliverInterrupts();
  }
}

void Board::scheduleIrq(int irq, Time when) {
  clock.schedule(when, [this, irq, when] { raiseIrq(irq, when); });
}

void Board::raiseIrq(int irq, Time when) { pic.request(irq, when); }

void Board::enableInterrupts() {
  interruptsEnabled_ = true;
  deliverInterrupts();
}

void Board::deliverPending() {
  while (interruptsEnabled_) {
    auto irq = pic.deliverable();
    if (!irq) return;
    // With the clock at 1000, a request from 900 and a handler that spends 50, the handler runs
    // from 900 to 950 and the program resumes at 1050.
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

}  // namespace pc
