#pragma once
// The 8253/8254 programmable interval timer: ports 40h-42h (channels 0-2)
// and 43h (control word). Channel 0 drives IRQ 0, channel 2 the speaker.
// Counts are worked out from the clock, never ticked: a channel remembers
// when it began counting and with what reload, and any read computes the
// count of that moment. In mode 2 the count falls by one per input clock,
// in mode 3 by two (each half of the square wave sweeps the range once);
// both reload every `reload` clocks, and channel 0 raises IRQ 0 at each
// reload. Mode 0 counts down once and raises IRQ 0 at the end. Modes 1, 4
// and 5 are counted as mode 0; BCD counting is not modelled.
#include <array>
#include <cstdint>
#include <optional>

#include "platform/board/Audio.h"
#include "platform/board/Clock.h"
#include "platform/board/IoBus.h"

namespace pc {

class Board;

class Pit : public PortDevice {
 public:
  explicit Pit(Board& board);

  // The count channel `ch` would show at time t (the live value, not a
  // latch): 65536 reads as 0.
  std::uint16_t count(int ch, Time t) const;
  // The level of the channel's output pin at time t.
  bool output(int ch, Time t) const;
  int mode(int ch) const { return channels_[ch & 3].mode; }
  // The reload in clocks (1..65536) in force at time t.
  std::uint32_t reload(int ch, Time t) const;
  // True while the channel counts (a count is loaded and its gate is high).
  bool counting(int ch) const;

  // Channel 2's gate, bit 0 of port 61h: counting stops while it is low
  // and starts afresh on its rising edge.
  void setGate(int ch, bool high);

  std::uint8_t in(std::uint16_t port) override;
  void out(std::uint16_t port, std::uint8_t value) override;

 private:
  PortMapping ports_;  // taken at power-on, given back when the chip goes
  struct Channel {
    int mode = 3;
    int access = 3;  // 1 low byte, 2 high byte, 3 low then high
    std::uint32_t reload = 0x10000;
    Time start = 0;      // when the current reload began counting
    bool loaded = true;  // a count has been written since the control word
    bool gate = true;
    std::optional<std::uint32_t> pendingReload;  // takes effect at pendingAt
    Time pendingAt = 0;
    std::optional<std::uint16_t> latch;
    bool readHigh = false;   // next byte of a low-then-high read
    bool latchHigh = false;  // next byte of a latched low-then-high read
    bool writeHigh = false;  // next byte of a low-then-high write
    std::uint8_t lowByte = 0;
    Clock::EventId event = 0;  // channel 0's next IRQ
  };
  struct Segment {
    Time start;
    std::uint32_t reload;
  };

  Segment segment(const Channel& c, Time t) const;
  void settle(Channel& c, Time t);
  void loadCount(int ch, std::uint32_t value);
  void scheduleIrq0();
  // Schedules channel 0's next IRQ: the first reload strictly after `now`.
  void scheduleIrq0After(Time now);
  void cancelIrq0();
  // Channel 2 is the speaker's: its changes are made under the mixer's
  // hold, after the sound up to them was rendered.
  [[nodiscard]] Audio::Hold beforeSpeakerChange(int ch);

  Board& board_;
  std::array<Channel, 3> channels_;
};

}  // namespace pc
