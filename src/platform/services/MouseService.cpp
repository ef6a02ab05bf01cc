#include "platform/services/MouseService.h"

#include <cstdint>

#include "platform/board/Board.h"
#include "platform/dos/MouseDriver.h"
#include "platform/dos/Truncate.h"

namespace pc {

void MouseService::Entry() {
  // Stands for the driver's resident code; calls go through MouseReset and
  // MouseMotion. Counting keeps it a function of its own.
  static volatile unsigned long entries = 0;
  entries = entries + 1;
}

void MouseService::powerOn() { setInstalled(true); }

void MouseService::setInstalled(bool installed) {
  board_.setVector(0x33, installed ? &MouseService::Entry : nullptr);
  if (!installed) reset_ = motionRead_ = false;
}

bool MouseService::installed() const { return board_.vector(0x33) == &MouseService::Entry; }

int MouseService::reset() {
  dx_ = dy_ = 0;
  reset_ = true;
  return kButtons;
}

void MouseService::readMotion(int* dx, int* dy) {
  motionRead_ = true;
  if (dx) *dx = WrapToInt16(dx_);
  if (dy) *dy = WrapToInt16(dy_);
  dx_ = dy_ = 0;
}

void MouseService::move(int dx, int dy) {
  dx_ = WrapToInt16(dx_ + dx);
  dy_ = WrapToInt16(dy_ + dy);
}

void IretHandler() {}

bool IsIret(InterruptHandler handler) { return handler == &IretHandler; }

}  // namespace pc
