#pragma once
// The game port at 201h: four one-shot timers (the axes) and four buttons.
// A write fires all four one-shots; each axis bit (0-3) then reads 1 until
// its time has passed. The time follows the stick's resistance as a
// 0-100 kOhm stick gives it: about 24 microseconds plus 11 per kOhm, so a
// centred stick falls after about 0.6 ms. An absent axis never falls: its
// bit stays 1. Bits 4-7 are the buttons, 0 while pressed.
#include <array>
#include <cstdint>

#include "platform/board/Clock.h"
#include "platform/board/IoBus.h"

namespace pc {

class Board;

class GamePort : public PortDevice {
 public:
  explicit GamePort(Board& board);

  // Axis 0..3 (stick 1 X, Y; stick 2 X, Y); position -1.0 .. 1.0 (outside
  // values are held at the ends, a NaN counts as centred).
  void setAxis(int axis, double position);
  void setAxisPresent(int axis, bool present);
  // Button 0..3 (stick 1 buttons 1, 2; stick 2 buttons 1, 2).
  void setButton(int button, bool down);

  double axis(int axis) const;
  bool axisPresent(int axis) const;
  bool button(int button) const;
  // How long the axis's one-shot runs, in clocks.
  Time oneShotClocks(int axis) const;
  static Time OneShotClocks(double position);

  std::uint8_t state(Time t) const;
  // How often the program has fired the one-shots: it reads the sticks.
  std::uint64_t fires() const { return fires_; }
  // Whether any axis is there: a stick plugged in.
  bool anyAxisPresent() const;

  std::uint8_t in(std::uint16_t port) override;
  void out(std::uint16_t port, std::uint8_t value) override;

 private:
  PortMapping ports_;  // taken at power-on, given back when the chip goes
  Board& board_;
  std::array<double, 4> position_{};
  std::array<bool, 4> present_{};
  std::array<bool, 4> pressed_{};
  bool fired_ = false;
  std::uint64_t fires_ = 0;
  Time firedAt_ = 0;
  std::array<Time, 4> fallAt_{};
};

}  // namespace pc
