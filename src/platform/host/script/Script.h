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
//   at 2500 screenshot a.png   what the display shows (a plain file name)
//   at 9000 quit               as closing the window
//
// A recording of a live run (--record) begins with "at 0 recording". Its
// times carry up to four decimals, enough to name each PIT clock, and it
// holds two more kinds:
//
//   at 1234.5678 catchup 1240.1234   the live clock caught up with the host
//   at 1234.5678 catchup 1240.1234 [cycle P] then 1,-3 ,12 ...
//                              after that one, one more catch-up for each
//                              word after "then": two comma-separated
//                              signed numbers, an empty one meaning 0, the
//                              change of the gap (clocks from the catch-up
//                              before's end to this one) and of the length
//                              (clocks caught up) against the catch-up P
//                              before (1 without "cycle"; 0 and 0 for the
//                              first P - 1 words)
//   at 1234.5678 pulses 1262.0000 1790 1790 ... [repeat N every C]
//                              transmitter pulses: the first at the time
//                              given, each next after so many PIT clocks;
//                              the same frame N more times, C clocks apart
//   at 1234.5678 pulses 1262.0000 1790 1790 [repeat N] every C then 1,,-1 ,1,-1 ...
//                              after those, one more frame for each word
//                              after "then", each like the frame before
//                              with small changes: n+1 comma-separated
//                              signed numbers for a frame of n intervals,
//                              an empty one meaning 0. The first changes
//                              the gap from the frame before's first pulse
//                              to this one's against the gap before that
//                              (C for the first word), the others change
//                              each interval. Without "repeat N" there are
//                              no repeats and C is only that first gap's
//                              reference.
//
// Right after "at 0 recording" a recording holds what decided the run at
// its start, each text a quoted word (QuotedWord: any byte survives, and
// none can end the line):
//
//   at 0 arguments "-q" "TRAINER"       the program's own arguments
//   at 0 environment SKYRIG_WIND "6,90,3"   a variable it reads, or "unset"
//   at 0 file skyrig.cfg "\xde\xad..."  a file it reads, or "absent"
//
// A key may also be given by its BIOS code, "key 0x2d00" (scan code, then
// character), and a ppm train may start later than its line: "ppm ... from
// 1262.0000".
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/board/Clock.h"
#include "platform/services/Keyboard.h"

namespace pc {

struct ScriptEvent {
  enum class Kind {
    Key,
    Text,
    Joystick,
    Button,
    Mouse,
    Ppm,
    Screenshot,
    Quit,
    Recording,
    Catchup,
    Pulses,
    Arguments,
    Environment,
    File
  };

  std::uint64_t atMs = 0;  // whole milliseconds, for messages
  Time at = 0;             // the exact time, in PIT clocks
  int line = 0;
  // A recording's: the order the events began in, which puts those of one
  // moment in the order they happened (a frame of pulses begins with its
  // first pulse, though its line is made when it ends).
  std::uint64_t order = 0;
  Kind kind = Kind::Quit;
  std::vector<KeyCode> keys;   // Key (one), Text (several)
  int index = 0;               // joystick axis, button number
  double position = 0.0;       // joystick
  bool down = false;           // button
  int dx = 0, dy = 0;          // mouse
  std::vector<int> intervals;  // ppm, microseconds; pulses, PIT clocks
  std::string path;            // screenshot
  Time from = 0;               // ppm: when the train starts (at, unless "from"); pulses: the first pulse
  Time to = 0;                 // catchup: the time the clock moved on to
  int repeat = 0;              // pulses: further frames
  Time every = 0;              // pulses: clocks from one frame's start to the next
  // Pulses: the frames after the repeats ("then"), intervals.size() + 1
  // values each: the clocks from the frame before's first pulse to this
  // frame's, then this frame's intervals.
  std::vector<int> then;
  // Catchup: the catch-ups after the line's own ("then"), two values each:
  // the moment it came at and the time the clock moved on to.
  std::vector<Time> catchups;
  // Arguments: the program's arguments. Environment, File: the variable's
  // or the file's name, and its value or bytes (none: unset, absent).
  std::vector<std::string> arguments;
  std::string name;
  std::optional<std::string> value;
  // The line belongs to a recording's start (arguments, environment, file).
  bool isStart() const { return kind == Kind::Arguments || kind == Kind::Environment || kind == Kind::File; }
  // The number of frames in `then`.
  std::size_t thenFrames() const { return then.size() / (intervals.size() + 1); }
  // The last moment this event acts at (the last pulse of its last frame,
  // the last catch-up's moment).
  Time end() const;
};

// One kind of script line: the word after the time that names it, how
// many words follow that word (from minArguments to maxArguments, which
// kAnyCount leaves open for the kind to count itself), and how those words
// are read into an event and written from one. The parser and the
// recording's writer both go by the one table of them.
struct ScriptKind {
  static constexpr int kAnyCount = -1;
  ScriptEvent::Kind kind;
  const char* word;
  int minArguments;
  int maxArguments;
  // Reads a line's words (w[0] "at", w[1] the time, w[2] the kind's word)
  // into `e`, which holds the time and the kind already; returns the
  // problem or an empty string.
  std::string (*read)(const std::vector<std::string>& w, ScriptEvent& e);
  // Appends the words after the kind's word, each after a space, as `read`
  // reads them back; null for a text, which is written as its keys.
  void (*write)(const ScriptEvent& e, std::string& line);
};
// The table's entry for `kind`.
const ScriptKind& ScriptKindOf(ScriptEvent::Kind kind);
// The entry whose word is `word` (spelt exactly), or null.
const ScriptKind* ScriptKindNamed(std::string_view word);

// "1234.5678" for a time in PIT clocks: milliseconds with four decimals,
// the shortest that reads back as the same clock.
std::string ScriptTime(Time clocks);

// Any bytes as one word of a script line: in double quotes, each byte but
// printable ASCII (and '"', '\\', '#') as \xHH, so the word holds no
// white space, no comment and no line end.
std::string QuotedWord(std::string_view bytes);
// The bytes of a quoted word; false when `word` is not one.
bool UnquoteWord(std::string_view word, std::string& bytes);

// What decided a recorded run at its start, from the lines after "at 0
// recording": the program's arguments, the environment variables and the
// files it reads (a value or bytes; none: unset, absent).
struct ScriptStart {
  using Setting = std::pair<std::string, std::optional<std::string>>;
  bool known = false;  // the recording holds its start (made before it did, it does not)
  std::vector<std::string> arguments;
  std::vector<Setting> environment;
  std::vector<Setting> files;
};

class Script {
 public:
  // Ranges a line must keep to.
  static constexpr int kMaxPpmChannels = 16;
  static constexpr int kMaxPpmIntervalUs = 20000;
  static constexpr int kMaxMouseStep = 32767;
  static constexpr int kMaxRepeat = 100000000;
  static constexpr int kMaxPulseClocks = 65535;
  static constexpr int kMaxCatchupCycle = 8;
  // Times go up to about eleven days; so does the last pulse of a line.
  static constexpr std::uint64_t kMaxMs = 1'000'000'000;
  // The largest script file read whole. A recording ("at 0 recording")
  // may be larger: it is checked and then played from its file, line by
  // line, as it goes.
  static constexpr std::size_t kMaxScriptBytes = std::size_t(16) << 20;
  // The longest line of a recording played from its file.
  static constexpr std::size_t kMaxStreamedLineBytes = std::size_t(1) << 20;

  // Parses the whole text; on the first bad line returns nothing and puts
  // "<name>:<line>: <what is wrong>" into `error`, its bytes that could
  // drive a terminal escaped (Printable). A time past kMaxMs is wrong, and
  // so is a pulses line whose last pulse lies past it.
  //
  // `screenshotCheck`, when given, says why a screenshot's name may not be
  // written (empty when it may), the line then wrong with
  // "screenshot <name>: <why>".
  using NameCheck = std::function<std::string(const std::string& name)>;
  static std::optional<Script> Parse(std::istream& in, const std::string& name, std::string* error);
  static std::optional<Script> Parse(std::string text, const std::string& name, std::string* error,
                                     const NameCheck& screenshotCheck = {});
  // The same from a file; one that cannot be opened, is not a regular file
  // (a folder, a device, a pipe: none is waited on) or is larger than
  // kMaxScriptBytes and no recording is refused with "<path>: <why>". A
  // larger recording is checked from the file and kept open: its events
  // are read from it as they play, so its memory stays that of a line.
  static std::optional<Script> Load(const std::string& path, std::string* error, const NameCheck& screenshotCheck = {});

  // A script is held as its text, checked once: a long recording takes
  // little more memory than its file. Its events are read from the text
  // again, in order, as they are played.
  class Reader {
   public:
    explicit Reader(const Script& script);
    // The next event into `e`; false after the last.
    bool next(ScriptEvent& e);

   private:
    bool nextLine(std::string_view& line);
    const Script* script_;
    std::size_t at_ = 0;                           // where the next line starts in the text
    int line_ = 0;                                 // the number of the line before it
    std::shared_ptr<class ScriptFileLines> file_;  // a recording read from its file
  };

  // All the events at once, read on the first call and kept (for a short
  // script, and for tests; the player reads them as they come due).
  const std::vector<ScriptEvent>& events() const;
  // The number of events.
  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  // The time of the last event, 0 when there is none.
  std::uint64_t lastMs() const { return lastMs_; }
  // The last moment any event acts at, in PIT clocks.
  Time lastTime() const { return lastTime_; }
  // The joystick axes the script moves: bit i for axis i.
  unsigned axesMoved() const { return axes_; }
  // The script is a recording of a live run ("at 0 recording").
  bool recorded() const { return recorded_; }
  // The script is a source of transmitter pulses: it has a ppm or a pulses
  // line.
  bool givesPulses() const { return givesPulses_; }
  // A recording's start (known only when it holds one).
  const ScriptStart& start() const { return start_; }

 private:
  struct Checker;
  // Checks the next line; false, with the message, when bad.
  bool check(Checker& c, std::string_view line, const std::string& name, std::string* error,
             const NameCheck& screenshotCheck);
  // Why a line that reads well may not stand where it does: out of time
  // order, or a start line away from a recording's start.
  std::string placeProblem(const Checker& c, const std::vector<std::string>& words, const ScriptEvent& e) const;
  std::string startProblem(const Checker& c, const std::vector<std::string>& words, const ScriptEvent& e) const;
  // Takes a checked line's event into what the script knows.
  void take(Checker& c, ScriptEvent& e, const std::string& time);
  static std::optional<Script> LoadStreamed(const std::string& path, std::string* error,
                                            const NameCheck& screenshotCheck);

  std::string text_;
  // A recording played from its file: the file open, and the bytes checked.
  std::shared_ptr<std::FILE> file_;
  std::uint64_t fileBytes_ = 0;
  ScriptStart start_;
  mutable std::optional<std::vector<ScriptEvent>> all_;
  std::size_t count_ = 0;
  std::uint64_t lastMs_ = 0;
  Time lastTime_ = 0;
  unsigned axes_ = 0;
  bool recorded_ = false;
  bool givesPulses_ = false;
};

}  // namespace pc
