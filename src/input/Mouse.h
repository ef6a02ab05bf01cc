// The DOS mouse driver behind interrupt 33h: whether one is installed, its
// reset, and the motion counted since the previous read, in mickeys.
#pragma once

#include <cstdint>

class Mouse {
 public:
  // Looks at the interrupt 33h vector: null, or pointing at a bare IRET,
  // means no driver; otherwise the driver is reset.
  Mouse();
  // Resets the driver again (its defaults, its pointer hidden).
  ~Mouse();
  Mouse(const Mouse&) = delete;
  Mouse& operator=(const Mouse&) = delete;

  // Notes the current video mode and resets the driver: Present and
  // ButtonCount from its answer.
  void Reset();
  // The driver's motion counters into MotionX and MotionY (y positive
  // downwards); the driver clears them.
  void ReadMotion();

  std::int16_t VideoMode = 0;
  std::int16_t Present = 0;
  std::int16_t ButtonCount = 0;
  std::int16_t MotionX = 0;
  std::int16_t MotionY = 0;
};

// The program's mouse: constructed before the entry routine runs and
// destroyed after it returns.
extern Mouse TheMouse;
