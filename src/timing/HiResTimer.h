#pragma once
// A stopwatch with about a microsecond of resolution, built from PIT
// channel 0 (running in mode 2 while any stopwatch exists) and a tick count
// kept by the program's own interrupt 08h handler. The first instance
// reprograms the PIT and hooks the interrupt; the last one gives both back.
#include <cstdint>

#include "platform/dos/Interrupts.h"

class HiResTimer {
 public:
  HiResTimer();
  ~HiResTimer();
  HiResTimer(const HiResTimer&) = delete;
  HiResTimer& operator=(const HiResTimer&) = delete;

  // Starts (or restarts) the stopwatch.
  void Start();
  // Microseconds since Start; 0 when the stopwatch is idle. Keeps running.
  std::uint32_t Elapsed();
  // Elapsed, then the stopwatch goes idle.
  std::uint32_t Stop();

  // Instance fields, in this order.
  std::uint16_t Running;     // 1 between Start and Stop
  std::uint16_t StartCount;  // channel 0 count latched at Start
  std::uint32_t StartTicks;  // TickCount at Start

  // Module state, one copy for the program.
  static std::int16_t InstallCount;            // live instances
  static std::uint32_t TickCount;              // timer interrupts seen, never reset
  static pc::InterruptHandler OldTickHandler;  // interrupt 08h before the hook
};

// The interrupt 08h handler installed while a stopwatch exists: counts the
// tick and chains to the handler it replaced (which sends the end of
// interrupt).
void HiResTickHandler();

// Input clocks elapsed between a start count and a count K read D ticks
// later (see HiResTimer::Elapsed).
std::uint32_t HiResElapsedClocks(std::uint32_t ticks, std::uint16_t startCount, std::uint16_t count);
// Input clocks to microseconds at 1193 clocks per millisecond, in 32 bits:
// exact below 4 200 001 clocks, whole milliseconds above.
std::uint32_t HiResClocksToMicroseconds(std::uint32_t clocks);
