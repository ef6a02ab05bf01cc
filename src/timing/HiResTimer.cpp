#include "timing/HiResTimer.h"

#include <atomic>

#include "platform/dos/Ports.h"

namespace {

constexpr std::uint16_t kPitCommand = 0x43;
constexpr std::uint16_t kPitChannel0 = 0x40;
constexpr std::uint8_t kMode2 = 0x34;  // channel 0, low then high byte, rate generator
constexpr std::uint8_t kMode3 = 0x36;  // channel 0, low then high byte, square wave
constexpr std::uint8_t kLatchChannel0 = 0x00;
constexpr int kTimerVector = 0x08;

// Two no-ops between consecutive accesses to the PIT. On the virtual bus
// every access already costs its own time, so the pause adds none; the
// fence keeps the compiler from folding the accesses together.
inline void IoDelay() { std::atomic_signal_fence(std::memory_order_seq_cst); }

void ProgramChannel0(std::uint8_t mode) {
  pc::outp(kPitCommand, mode);
  IoDelay();
  pc::outp(kPitChannel0, 0x00);  // reload 0 = 65 536
  IoDelay();
  pc::outp(kPitChannel0, 0x00);
}

std::uint16_t LatchChannel0() {
  pc::outp(kPitCommand, kLatchChannel0);
  IoDelay();
  std::uint16_t low = pc::inp(kPitChannel0);
  IoDelay();
  std::uint16_t high = pc::inp(kPitChannel0);
  return static_cast<std::uint16_t>(low | (high << 8));
}

}  // namespace

std::int16_t HiResTimer::InstallCount = 0;
std::uint32_t HiResTimer::TickCount = 0;
pc::InterruptHandler HiResTimer::OldTickHandler = nullptr;

void HiResTickHandler() {
  HiResTimer::TickCount = HiResTimer::TickCount + 1u;
  // Chain as an interrupt routine: the BIOS keeps the time of day and
  // sends the end of interrupt.
  if (HiResTimer::OldTickHandler) HiResTimer::OldTickHandler();
}

HiResTimer::HiResTimer() {
  if (InstallCount == 0) {
    ProgramChannel0(kMode2);
    OldTickHandler = pc::getvect(kTimerVector);
    pc::setvect(kTimerVector, HiResTickHandler);
  }
  ++InstallCount;
  Running = 0;
}

HiResTimer::~HiResTimer() {
  if (InstallCount == 1) {
    ProgramChannel0(kMode3);  // the BIOS's setting
    pc::setvect(kTimerVector, OldTickHandler);
  }
  --InstallCount;
}

void HiResTimer::Start() {
  Running = 1;
  pc::disable();
  StartTicks = TickCount;
  StartCount = LatchChannel0();
  pc::enable();
  // The counter reloaded a few clocks ago and its tick was pending while
  // interrupts were off: it has run now and belongs to this start.
  if (StartCount >= 0xFFFD && TickCount != StartTicks) StartTicks = TickCount;
}

std::uint32_t HiResTimer::Elapsed() {
  if (Running == 0) return 0;
  pc::disable();
  std::uint32_t ticks = TickCount;
  std::uint16_t count = LatchChannel0();
  pc::enable();
  // As in Start: a count that has just reloaded (0, or one to three clocks
  // after) with a tick that was pending at the latch and ran on enabling
  // belongs to the period that tick opened. Without this a read on the very
  // clock of a reload comes out a whole period (65 536 clocks) short.
  if ((count == 0 || count >= 0xFFFD) && TickCount != ticks) ticks = TickCount;
  return HiResClocksToMicroseconds(HiResElapsedClocks(ticks - StartTicks, StartCount, count));
}

std::uint32_t HiResTimer::Stop() {
  std::uint32_t elapsed = Elapsed();
  StartTicks = 0;
  StartCount = 0;
  Running = 0;
  return elapsed;
}

std::uint32_t HiResElapsedClocks(std::uint32_t ticks, std::uint16_t startCount, std::uint16_t count) {
  // The part of the current period already gone; a count of 0 has just reloaded.
  std::uint32_t gone = static_cast<std::uint16_t>(0u - count);
  if (ticks == 0) return static_cast<std::uint16_t>(startCount - count);
  if (ticks == 1) return startCount + gone;
  return (ticks - 1u) * 65536u + startCount + gone;
}

std::uint32_t HiResClocksToMicroseconds(std::uint32_t clocks) {
  if (clocks <= 4200000u) return clocks * 1000u / 1193u;
  return (clocks / 1193u) * 1000u;
}
