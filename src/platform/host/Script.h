#pragma once
// The input script of a run: one event a line, "at <ms> <kind> ...", times
// in virtual milliseconds since start, in time order; "#" starts a comment.
//
//   at 1500 key Esc            a named key or one printable character
//   at 1600 text qwe           several printable characters, one key each
//   at 2000 joystick 0 -0.5    axis 0..3, position -1.0..1.0
//   at 2000 button 1 down      button 0..3, down or up
//   at 2100 mouse 12 -4        relative motion in mickeys
//   at 2200 ppm 1500 1500 ...  channel intervals in microseconds
//   at 2500 screenshot a.png   what the display shows
//   at 9000 quit               as closing the window
#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/Keyboard.h"

namespace pc {

struct ScriptEvent {
  enum class Kind { Key, Text, Joystick, Button, Mouse, Ppm, Screenshot, Quit };

  std::uint64_t atMs = 0;
  int line = 0;
  Kind kind = Kind::Quit;
  std::vector<KeyCode> keys;   // Key (one), Text (several)
  int index = 0;               // joystick axis, button number
  double position = 0.0;       // joystick
  bool down = false;           // button
  int dx = 0, dy = 0;          // mouse
  std::vector<int> intervals;  // ppm, microseconds
  std::string path;            // screenshot
};

class Script {
 public:
  // Ranges a line must keep to.
  static constexpr int kMaxPpmChannels = 16;
  static constexpr int kMaxPpmIntervalUs = 20000;
  static constexpr int kMaxMouseStep = 32767;

  // Parses the whole text; on the first bad line returns nothing and puts
  // "<name>:<line>: <what is wrong>" into `error`.
  static std::optional<Script> Parse(std::istream& in, const std::string& name, std::string* error);
  static std::optional<Script> Load(const std::string& path, std::string* error);

  const std::vector<ScriptEvent>& events() const { return events_; }
  // The time of the last event, 0 when there is none.
  std::uint64_t lastMs() const { return events_.empty() ? 0 : events_.back().atMs; }

 private:
  std::vector<ScriptEvent> events_;
};

}  // namespace pc
