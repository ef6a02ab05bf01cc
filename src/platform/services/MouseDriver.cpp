#include "platform/services/MouseDriver.h"

#include <cstdint>

#include "platform/board/Board.h"
#include "platform/dos/Mouse.h"
#include "platform/dos/Truncate.h"

namespace pc {

void MouseDriver::Entry() {
  // Stands for the driver's resident code; calls go through MouseReset and
  // MouseMotion. Counting keeps it a function of its own.
  static volatile unsigned long entries = 0;
  entries = entries + 1;
}

void MouseDriver::powerOn() { setInstalled(true); }

void MouseDriver::setInstalled(bool installed) {
  board_.setVector(0x33, installed ? &MouseDriver::Entry : nullptr);
  if (!installed) reset_ = motionRead_ = false;
}

bool MouseDriver::installed() const { return board_.vector(0x33) == &MouseDriver::Entry; }

int MouseDriver::reset() {
  dx_ = dy_ = 0;
  reset_ = true;
  return kButtons;
}

void MouseDriver::readMotion(int* dx, int* dy) {
  motionRead_ = true;
  if (dx) *dx = WrapToInt16(dx_);
  if (dy) *dy = WrapToInt16(dy_);
  dx_ = dy_ = 0;
}

void MouseDriver::move(int dx, int dy) {
  dx_ = WrapToInt16(dx_ + dx);
  dy_ = WrapToInt16(dy_ + dy);
}

void IretHandler() {}

bool IsIret(InterruptHandler handler) { return handler == &IretHandler; }

}  // namespace pc
