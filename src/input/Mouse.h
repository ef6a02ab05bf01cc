// The DOS mouse driver behind interrupt 33h: whether one is installed, its
// reset, and the motion counted since the previous read, in mickeys.
#pragma once

#include <cstdint>

// A new Mouse has not looked for the driver and touches no machine; the
// program looks for it once at its start.
class Mouse {
 public:
  Mouse() = default;
  // Resets the driver again (its defaults, its pointer hidden) when this
  // mouse looked for one.
  ~Mouse();
  Mouse(const Mouse&) = delete;
  Mouse& operator=(const Mouse&) = delete;
  // Taking over a new one is how the program's mouse starts afresh.
  Mouse& operator=(Mouse&&) = default;

  // Looks at the interrupt 33h vector: null, or pointing at a bare IRET,
  // means no driver; otherwise the driver is reset.
  void Detect();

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
  bool Looked = false;  // Detect ran
};

// The program's mouse: it looks for the driver when the program starts,
// and resets it after the program has ended.
extern Mouse mouse;
