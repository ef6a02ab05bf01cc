#pragma once
// Writes what a live run's devices gave the program as an input script, a
// recording that a headless run plays back to the same frames and sound:
// every key, stick movement, button, mouse motion, transmitter pulse and
// close request at the exact virtual time the frontend handed it over, the
// screenshots taken with the window's key, and each time the real-time
// clock caught up with the host (the one thing modelled costs do not
// explain). The frontend hands everything over only in its first call at a
// given virtual moment, so a time names the point of the run exactly.
//
// Transmitter pulses are kept a frame at a time (the pulses between two
// sync gaps): a frame with the same intervals as the one before, and as
// far after it as that one was after its own predecessor, only counts up
// the repeat of the line before. Any other frame with as many pulses,
// after the one before has ended and within a second of its start, is a
// word after "then" on that line, its changes against the frame before
// (a line input's frames wander by a clock or two), up to kMaxThenFrames
// a line. The clock's catch-ups are kept the same way: a catch-up within a
// second of the first on a catchup line is a word after "then" on it (up
// to kMaxThenCatchups), its gap and length as changes against the catch-up
// one or more before, however many make the shorter text (a frame loop
// repeats itself every frame). Lines go to the file's temporary name as
// soon as nothing can come before them or change them any more (a line of
// pulses may still take frames, a catchup line catch-ups), so memory stays
// flat however long the run; the file takes its name when the run ends,
// and until then the name keeps what it held.
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/board/Clock.h"
#include "platform/dos/Files.h"
#include "platform/host/script/Script.h"
#include "platform/services/Keyboard.h"

namespace pc {

class InputRecorder {
 public:
  // A gap between pulses longer than this starts a new frame.
  static constexpr Time kSyncGap = kPitHz / 250;  // 4 ms
  // The most frames a pulses line holds after "then", so that lines stay
  // short enough to read (about a second and a half of a transmitter's).
  static constexpr std::size_t kMaxThenFrames = 64;
  // The most catch-ups a catchup line holds after "then".
  static constexpr std::size_t kMaxThenCatchups = 128;

  // False, with the reason, when the file cannot be made.
  bool open(const std::string& path, std::string* error);
  bool isOpen() const { return out_.isOpen(); }
  // What decided the run at its start, written right after the first line;
  // before any event.
  void start(const ScriptStart& start);

  // What the frontend gave the program at virtual time `now`.
  void key(Time now, KeyCode code);
  void axis(Time now, int axis, double position);
  void button(Time now, int button, bool down);
  void mouse(Time now, int dx, int dy);
  void pulse(Time now, Time at);  // one transmitter pulse, due at `at`
  void pulseTrain(Time now, const std::vector<int>& intervalsUs, Time from);
  void quit(Time now);
  void screenshot(Time now, const std::string& name);
  void catchup(Time now, Time to);

  // The events so far that are not in the file yet (all of them without
  // one), in time order, as a script would hold them (the frame of pulses
  // still open included).
  std::vector<ScriptEvent> events() const;
  // The script text of those events.
  std::string text() const;
  // Writes the rest, closes the file and gives it its name; false when
  // writing failed.
  bool finish(std::string* error);

 private:
  void add(ScriptEvent e);
  // Writes the lines that nothing can come before or change any more.
  void writeSettled();
  // The catchup line can still take catch-ups.
  bool takesCatchups(const ScriptEvent& line) const;
  // The last line of `kind` so far, or null.
  ScriptEvent* lastLine(ScriptEvent::Kind kind);
  static void mergeFrame(std::vector<ScriptEvent>& lines, Time at, std::uint64_t order,
                         const std::vector<Time>& pulses);

  OutputFile out_;
  std::string start_;  // the lines of the start
  std::vector<ScriptEvent> lines_;
  Time latest_ = 0;  // the latest moment anything was handed over at
  // The frame of pulses being gathered: their times, and when the first
  // was handed over.
  std::vector<Time> frame_;
  Time frameAt_ = 0;
  std::uint64_t frameOrder_ = 0;  // the frame's place among the events, from its first pulse
  std::uint64_t nextOrder_ = 1;
  // The latest moment anything but a catch-up was handed over at.
  bool otherSeen_ = false;
  Time otherAt_ = 0;
  // What the game port holds already: a value handed over again is no news
  // (an axis's first value always is: it plugs the stick in).
  std::array<bool, 4> axisKnown_{};
  std::array<double, 4> axis_{};
  std::array<bool, 4> button_{};
};

// One line of a script, as the parser reads it back.
std::string ScriptLine(const ScriptEvent& e);
// The lines of a recording's start (an "arguments" line, then one for each
// variable and file), as the parser reads them back.
std::string StartLines(const ScriptStart& start);

}  // namespace pc
