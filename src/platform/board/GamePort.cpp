/*
 * Turns joystick positions and buttons into the byte a program reads at 201h. The setters store
 * the state of the stick, a write freezes four run lengths from it, and a read compares the clock
 * with them. No event is scheduled: each axis bit is worked out at the moment of the read.
 */
#include "platform/board/GamePort.h"

#include <algorithm>
#include <cmath>

#include "platform/board/Board.h"

namespace pc {

namespace {
constexpr double kBaseUs = 24.2;
constexpr double kUsPerKOhm = 11.0;
constexpr double kMaxKOhm = 100.0;

bool Valid(int index) { return index >= 0 && index < 4; }
}  // namespace

GamePort::GamePort(Board& board) : board_(board) { ports_ = board_.bus.map(0x201, 0x201, this); }

void GamePort::setAxis(int axis, double position) {
  if (!Valid(axis)) return;
  // std::clamp would pass a NaN through, so it is replaced first.
  if (std::isnan(position)) position = 0.0;
  position_[static_cast<std::size_t>(axis)] = std::clamp(position, -1.0, 1.0);
}

void GamePort::setAxisPresent(int axis, bool present) {
  if (Valid(axis)) present_[static_cast<std::size_t>(axis)] = present;
}

void GamePort::setButton(int button, bool down) {
  if (Valid(button)) pressed_[static_cast<std::size_t>(button)] = down;
}

double GamePort::axis(int axis) const { return Valid(axis) ? position_[static_cast<std::size_t>(axis)] : 0.0; }
bool GamePort::axisPresent(int axis) const { return Valid(axis) && present_[static_cast<std::size_t>(axis)]; }
bool GamePort::button(int button) const { return Valid(button) && pressed_[static_cast<std::size_t>(button)]; }

Time GamePort::OneShotClocks(double position) {
  if (std::isnan(position)) position = 0.0;
  position = std::clamp(position, -1.0, 1.0);
  // Position -1 gives 24.2 us (29 clocks), 0 gives 574.2 us (685 clocks) and 1 gives 1124.2 us
  // (1341 clocks); the 0.5 below rounds to the nearest clock.
  double us = kBaseUs + kUsPerKOhm * kMaxKOhm * (position + 1.0) / 2.0;
  return static_cast<Time>(us * static_cast<double>(kPitHz) / 1e6 + 0.5);
}

Time GamePort::oneShotClocks(int axis) const { return OneShotClocks(this->axis(axis)); }

std::uint8_t GamePort::state(Time t) const {
  std::uint8_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    // The one-shot's length is taken when it fires: a stick moved while it
    // runs changes the next reading, not this one.
    if (!present_[i] || (fired_ && t < firedAt_ + fallAt_[i])) value |= static_cast<std::uint8_t>(1u << i);
    // With no axis present and no button down the byte is FFh, as from an unmapped port.
    if (!pressed_[i]) value |= static_cast<std::uint8_t>(0x10u << i);
  }
  return value;
}

std::uint8_t GamePort::in(std::uint16_t) { return state(board_.now()); }

bool GamePort::anyAxisPresent() const {
  return std::any_of(present_.begin(), present_.end(), [](bool p) { return p; });
}

void GamePort::out(std::uint16_t, std::uint8_t) {
  fired_ = true;
  ++fires_;
  firedAt_ = board_.now();
  // Absent axes get a length too, so one that becomes present mid-run falls at its proper time.
  for (int i = 0; i < 4; ++i) fallAt_[static_cast<std::size_t>(i)] = oneShotClocks(i);
}

}  // namespace pc
