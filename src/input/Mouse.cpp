/*
 * Keeps the mouse driver's answers in one global object: Detect checks the vector before it lets
 * Reset call the driver.
 */
#include "input/Mouse.h"

#include "platform/dos/Bios.h"
#include "platform/dos/Interrupts.h"
#include "platform/dos/MouseDriver.h"

Mouse mouse;

namespace {
constexpr int kMouseVector = 0x33;
}

void Mouse::Detect() {
  Looked = true;
  const pc::InterruptHandler vector = pc::getvect(kMouseVector);
  // Returning here leaves Present and ButtonCount at 0 in a new Mouse.
  if (!vector || pc::IsIret(vector)) return;
  Reset();
}

Mouse::~Mouse() {
  if (Looked) Reset();
}

void Mouse::Reset() {
  VideoMode = static_cast<std::int16_t>(pc::BiosGetVideoMode());
  int buttons = 0;
  // Zero means no driver answered, so an earlier button count is cleared too.
  if (pc::MouseReset(&buttons) != 0) {
    Present = 1;
    ButtonCount = static_cast<std::int16_t>(buttons);
  } else {
    Present = 0;
    ButtonCount = 0;
  }
}

void Mouse::ReadMotion() {
  int dx = 0;
  int dy = 0;
  pc::MouseMotion(&dx, &dy);
  MotionX = static_cast<std::int16_t>(dx);
  MotionY = static_cast<std::int16_t>(dy);
}
