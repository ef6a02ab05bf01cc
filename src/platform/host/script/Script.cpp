#include "platform/host/script/Script.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string_view>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos/Files.h"
#include "platform/dos/NumberText.h"
#include "platform/dos/Printable.h"

namespace pc {

namespace {

// The latest moment a script may name: kMaxMs and the last ten-thousandth
// of its millisecond, as ParseTime reads it.
constexpr Time kLatestTime =
    static_cast<Time>((static_cast<unsigned __int128>(Script::kMaxMs) * 10000 + 9999) * kPitHz / 10000000);

// File names as DOS compares them: without regard to case.
bool SameLetters(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The words of a line, split at white space as a stream reads words.
std::vector<std::string> Words(std::string_view line) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsSpace(line[i])) ++i;
    const std::size_t start = i;
    while (i < line.size() && !IsSpace(line[i])) ++i;
    if (i > start) words.emplace_back(line.substr(start, i - start));
  }
  return words;
}

// The next line of `text` from `at` (without its line end), as getline
// gives it; false when the text has no more.
bool NextLine(std::string_view text, std::size_t& at, std::string_view& line) {
  if (at >= text.size()) return false;
  const std::size_t end = std::min(text.find('\n', at), text.size());
  line = text.substr(at, end - at);
  at = end + 1;
  return true;
}

// The words of the line without its comment; empty for a line without an
// event.
std::vector<std::string> EventWords(std::string_view line) { return Words(line.substr(0, line.find('#'))); }

template <typename T>
bool ParseInteger(const std::string& s, T& out) {
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, out);
  return ec == std::errc() && p == end;
}

// Milliseconds, whole ("1500") or with up to four decimals ("1500.0417"),
// to PIT clocks, truncated as ClocksFromMilliseconds truncates.
bool ParseTime(const std::string& s, Time& out, std::uint64_t* wholeMs = nullptr) {
  const std::size_t dot = s.find('.');
  std::uint64_t ms = 0;
  if (!ParseInteger(s.substr(0, dot), ms) || ms > Script::kMaxMs) return false;
  std::uint64_t tenThousandths = 0;
  if (dot != std::string::npos) {
    std::string fraction = s.substr(dot + 1);
    if (fraction.empty() || fraction.size() > 4 || fraction.find_first_not_of("0123456789") != std::string::npos)
      return false;
    fraction.resize(4, '0');
    if (!ParseInteger(fraction, tenThousandths)) return false;
  }
  const auto n = static_cast<unsigned __int128>(ms * 10000 + tenThousandths);
  out = static_cast<Time>(n * kPitHz / 10000000);
  if (wholeMs) *wholeMs = ms;
  return true;
}

bool ParseReal(const std::string& s, double& out) {
  const char* end = s.data() + s.size();
  auto [p, ec] = DecimalFromChars(s.data(), end, out);
  return ec == std::errc() && p == end && std::isfinite(out);
}

// The words after "then" of a pulses line, from w[first] on, into
// e.then; `length` is the clocks from the first pulse of the line's frame
// to its last. Returns the problem or an empty string.
std::string ParseThen(const std::vector<std::string>& w, std::size_t first, ScriptEvent& e, Time length) {
  const std::size_t n = e.intervals.size() + 1;
  e.then.reserve((w.size() - first) * n);
  std::int64_t gap = static_cast<std::int64_t>(e.every);
  for (std::size_t i = first; i < w.size(); ++i) {
    const std::string& word = w[i];
    // The word, for a message (made only for one).
    const auto which = [&] {
      return "\"then\" word " + std::to_string(i - first + 1) + " \"" + Printable(word) + "\"";
    };
    const std::size_t fields = static_cast<std::size_t>(std::count(word.begin(), word.end(), ',')) + 1;
    if (fields != n)
      return which() + " holds " + std::to_string(fields) + (fields == 1 ? " number" : " numbers") + "; a frame of " +
             std::to_string(n - 1) + " intervals takes " + std::to_string(n) +
             ", comma-separated: the change of the gap, then of each interval";
    // The intervals of the frame before: the line's own, or the last word's.
    const std::size_t before = e.then.size();
    std::size_t at = 0;
    Time frameLength = 0;
    for (std::size_t f = 0; f < n; ++f) {
      const std::size_t comma = std::min(word.find(',', at), word.size());
      const std::string field = word.substr(at, comma - at);
      at = comma + 1;
      int change = 0;
      if (!field.empty() && !ParseInteger(field, change))
        return which() + ": \"" + Printable(field) + "\" is not a whole number of clocks";
      if (f == 0) {
        gap += change;
        if (gap <= static_cast<std::int64_t>(length))
          return which() + " starts its frame " + std::to_string(gap) +
                 " clocks after the frame before began, not after that one's end (frames may not overlap)";
        if (gap > static_cast<std::int64_t>(kPitHz))
          return which() + " starts its frame " + std::to_string(gap) +
                 " clocks after the frame before began, more than a second";
        e.then.push_back(static_cast<int>(gap));
        continue;
      }
      const int previous = before == 0 ? e.intervals[f - 1] : e.then[before - n + f];
      const std::int64_t clocks = static_cast<std::int64_t>(previous) + change;
      if (clocks <= 0 || clocks > Script::kMaxPulseClocks)
        return which() + " makes interval " + std::to_string(f) + " " + std::to_string(clocks) +
               " clocks; it must be from 1 to " + std::to_string(Script::kMaxPulseClocks);
      e.then.push_back(static_cast<int>(clocks));
      frameLength += static_cast<Time>(clocks);
    }
    length = frameLength;
  }
  return {};
}

// The words after "then" of a catchup line, from w[first] on, into
// e.catchups, each against the catch-up `cycle` before it. Returns the
// problem or an empty string.
std::string ParseCatchups(const std::vector<std::string>& w, std::size_t first, int cycle, ScriptEvent& e) {
  // Gap and length of each catch-up of the line, its own first (no gap).
  std::vector<std::int64_t> gaps{0}, lengths{static_cast<std::int64_t>(e.to - e.at)};
  const std::size_t back = static_cast<std::size_t>(cycle);
  Time end = e.to;
  e.catchups.reserve((w.size() - first) * 2);
  for (std::size_t i = first; i < w.size(); ++i) {
    const std::string& word = w[i];
    const std::size_t k = i - first + 1;  // this catch-up's place in the line
    const auto which = [&] { return "\"then\" word " + std::to_string(k) + " \"" + Printable(word) + "\""; };
    const std::size_t comma = word.find(',');
    if (comma == std::string::npos || word.find(',', comma + 1) != std::string::npos)
      return which() + " must be two comma-separated numbers: the change of the gap, then of the length";
    std::int64_t change[2] = {0, 0};
    const std::string fields[2] = {word.substr(0, comma), word.substr(comma + 1)};
    for (int f = 0; f < 2; ++f)
      if (!fields[f].empty() && !ParseInteger(fields[f], change[f]))
        return which() + ": \"" + Printable(fields[f]) + "\" is not a whole number of clocks";
    const __int128 gap = static_cast<__int128>(k >= back ? gaps[k - back] : 0) + change[0];
    const __int128 length = static_cast<__int128>(k >= back ? lengths[k - back] : 0) + change[1];
    if (gap < 0) return which() + " comes before the catch-up before it ended";
    if (length < 0) return which() + " moves the clock back";
    const __int128 at = static_cast<__int128>(end) + gap, to = at + length;
    if (to > static_cast<__int128>(kLatestTime))
      return which() + " lies later than the latest a script may name, " + std::to_string(Script::kMaxMs) + " ms";
    gaps.push_back(static_cast<std::int64_t>(gap));
    lengths.push_back(static_cast<std::int64_t>(length));
    e.catchups.push_back(static_cast<Time>(at));
    e.catchups.push_back(static_cast<Time>(to));
    end = static_cast<Time>(to);
  }
  return {};
}

// The readers of the kinds: each takes a line's words (w[0] "at", w[1] the
// time, w[2] the kind's word, checked against the kind's count of
// arguments) into `e`, and returns the problem or an empty string.
using LineWords = std::vector<std::string>;

// The word a start line holds for no value: an unset variable, an absent
// file.
const char* NoneWord(ScriptEvent::Kind kind) { return kind == ScriptEvent::Kind::File ? "absent" : "unset"; }

std::string ReadKey(const LineWords& w, ScriptEvent& e) {
  auto code = KeyCodeForName(w[3]);
  // A BIOS code: "0x" and four hex digits, scan code then character.
  KeyCode raw = 0;
  if (!code && w[3].size() == 6 && w[3].compare(0, 2, "0x") == 0) {
    const char* first = w[3].data() + 2;
    auto [p, ec] = std::from_chars(first, first + 4, raw, 16);
    if (ec == std::errc() && p == first + 4) code = raw;
  }
  if (!code) return "unknown key \"" + Printable(w[3]) + "\"";
  e.keys.push_back(*code);
  return {};
}

std::string ReadText(const LineWords& w, ScriptEvent& e) {
  for (char c : w[3]) {
    auto code = KeyCodeForName(std::string(1, c));
    if (!code) return "text may hold only printable ASCII characters";
    e.keys.push_back(*code);
  }
  return {};
}

std::string ReadJoystick(const LineWords& w, ScriptEvent& e) {
  if (!ParseInteger(w[3], e.index) || e.index < 0 || e.index > 3) return "joystick axis must be 0 to 3";
  if (!ParseReal(w[4], e.position) || e.position < -1.0 || e.position > 1.0)
    return "joystick position must be a number from -1.0 to 1.0";
  return {};
}

std::string ReadButton(const LineWords& w, ScriptEvent& e) {
  if (!ParseInteger(w[3], e.index) || e.index < 0 || e.index > 3) return "button must be 0 to 3";
  if (w[4] == "down")
    e.down = true;
  else if (w[4] == "up")
    e.down = false;
  else
    return "button state must be \"down\" or \"up\"";
  return {};
}

std::string ReadMouse(const LineWords& w, ScriptEvent& e) {
  if (!ParseInteger(w[3], e.dx) || !ParseInteger(w[4], e.dy) || std::abs(e.dx) > Script::kMaxMouseStep ||
      std::abs(e.dy) > Script::kMaxMouseStep)
    return "mouse motion must be two whole numbers of mickeys";
  return {};
}

// ppm I1 ... In [from START]
std::string ReadPpm(const LineWords& w, ScriptEvent& e) {
  e.from = e.at;
  std::size_t last = w.size();
  if (last >= 5 && w[last - 2] == "from") {
    if (!ParseTime(w[last - 1], e.from) || e.from < e.at)
      return "the start after \"from\" must be a time no earlier than the line's own";
    last -= 2;
  }
  if (last - 3 > static_cast<std::size_t>(Script::kMaxPpmChannels))
    return "ppm takes at most " + std::to_string(Script::kMaxPpmChannels) + " channel intervals";
  for (std::size_t i = 3; i < last; ++i) {
    int us = 0;
    if (!ParseInteger(w[i], us) || us <= 0 || us > Script::kMaxPpmIntervalUs)
      return "ppm interval \"" + Printable(w[i]) + "\" must be whole microseconds from 1 to " +
             std::to_string(Script::kMaxPpmIntervalUs);
    e.intervals.push_back(us);
  }
  return {};
}

std::string ReadScreenshot(const LineWords& w, ScriptEvent& e) {
  if (const std::string problem = FileNameProblem(w[3], "a screenshot"); !problem.empty())
    return "screenshot " + Printable(w[3]) + ": " + problem;
  e.path = w[3];
  return {};
}

std::string ReadNothing(const LineWords&, ScriptEvent&) { return {}; }

std::string ReadRecording(const LineWords&, ScriptEvent& e) {
  if (e.at != 0) return "\"recording\" belongs at time 0, on the first line";
  return {};
}

// catchup TO
// catchup TO [cycle P] then W1 ... Wk
std::string ReadCatchup(const LineWords& w, ScriptEvent& e) {
  if (!ParseTime(w[3], e.to) || e.to < e.at)
    return "catchup needs the time the clock moved on to, not before the line's own";
  std::size_t next = 4;
  int cycle = 1;
  if (w.size() > next && w[next] == "cycle") {
    if (w.size() == next + 1 || !ParseInteger(w[next + 1], cycle) || cycle < 1 || cycle > Script::kMaxCatchupCycle)
      return "\"cycle P\" needs the number of catch-ups a word looks back, 1 to " +
             std::to_string(Script::kMaxCatchupCycle);
    next += 2;
    if (w.size() == next) return "\"cycle P\" needs \"then\" and the catch-ups after it";
  }
  if (w.size() > next) {
    if (w[next] != "then")
      return "after its time \"catchup\" takes only \"then\" (or \"cycle P then\") and the catch-ups after it, "
             "found \"" +
             Printable(w[next]) + "\"";
    if (w.size() == next + 1) return "\"then\" needs at least one catch-up after it";
    if (auto bad = ParseCatchups(w, next + 1, cycle, e); !bad.empty()) return bad;
  }
  return {};
}

// pulses FIRST I1 ... In [repeat N every C]
// pulses FIRST I1 ... In [repeat N] every C then W1 ... Wk
std::string ReadPulses(const LineWords& w, ScriptEvent& e) {
  std::size_t last = w.size();
  const auto then = std::find(w.begin() + std::min<std::size_t>(w.size(), 4), w.end(), "then");
  const bool hasThen = then != w.end();
  const std::size_t thenAt = static_cast<std::size_t>(then - w.begin());
  if (hasThen) {
    last = thenAt;
    if (last < 6 || w[last - 2] != "every") return "\"then\" needs \"every C\" or \"repeat N every C\" before it";
    if (last + 1 == w.size()) return "\"then\" needs at least one frame after it";
  }
  if (last >= 6 && w[last - 2] == "every") {
    std::uint64_t every = 0;
    const bool repeats = last >= 8 && w[last - 4] == "repeat";
    if (!repeats && !hasThen) return "\"every C\" without \"repeat N\" needs \"then\" and the frames after it";
    if ((repeats && (!ParseInteger(w[last - 3], e.repeat) || e.repeat < 1 || e.repeat > Script::kMaxRepeat)) ||
        !ParseInteger(w[last - 1], every) || every == 0 || every > kPitHz)
      return repeats ? "\"repeat N every C\" needs a count of frames and the clocks between their starts"
                     : "\"every C\" needs the clocks from one frame's start to the next, at most a second";
    e.every = every;
    last -= repeats ? 4 : 2;
  }
  if (last < 4 || !ParseTime(w[3], e.from) || e.from < e.at)
    return "pulses needs the time of its first pulse, no earlier than the line's own";
  if (last - 4 > static_cast<std::size_t>(Script::kMaxPpmChannels) + 1)
    return "pulses takes at most " + std::to_string(Script::kMaxPpmChannels + 1) + " intervals";
  Time sum = 0;
  for (std::size_t i = 4; i < last; ++i) {
    int clocks = 0;
    if (!ParseInteger(w[i], clocks) || clocks <= 0 || clocks > Script::kMaxPulseClocks)
      return "pulse interval \"" + Printable(w[i]) + "\" must be whole PIT clocks from 1 to " +
             std::to_string(Script::kMaxPulseClocks);
    e.intervals.push_back(clocks);
    sum += static_cast<Time>(clocks);
  }
  if (e.repeat > 0 && e.every <= sum) return "a repeated frame must end before the next one starts";
  if (hasThen) {
    if (auto bad = ParseThen(w, thenAt + 1, e, sum); !bad.empty()) return bad;
  }
  // The watchdog counts from the last pulse: it must lie within a
  // script's times, as every "at" does.
  if (e.end() > kLatestTime)
    return "the last pulse, at " + ScriptTime(e.end()) + " ms, is later than the latest a script may name, " +
           std::to_string(Script::kMaxMs) + " ms";
  return {};
}

std::string ReadArguments(const LineWords& w, ScriptEvent& e) {
  for (std::size_t i = 3; i < w.size(); ++i) {
    std::string argument;
    if (!UnquoteWord(w[i], argument))
      return "argument " + std::to_string(i - 2) + " must be a quoted word (\"-q\", bytes as \\xHH)";
    e.arguments.push_back(std::move(argument));
  }
  return {};
}

// environment NAME VALUE, file NAME BYTES
std::string ReadSetting(const LineWords& w, ScriptEvent& e) {
  const bool file = e.kind == ScriptEvent::Kind::File;
  e.name = w[3];
  if (file && !PlainFileName(e.name))
    return "a file of the start takes a plain file name, without a folder (\"" + Printable(e.name) + "\" is not one)";
  if (!file && (e.name.empty() || e.name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                                           "0123456789_") != std::string::npos))
    return "\"" + Printable(e.name) + "\" is no variable name (letters, digits and _)";
  const char* none = NoneWord(e.kind);
  std::string value;
  if (w[4] == none) {
    e.value.reset();
  } else if (UnquoteWord(w[4], value)) {
    e.value = std::move(value);
  } else {
    return std::string(file ? "the file's bytes" : "the variable's value") + " must be a quoted word, or \"" + none +
           "\"";
  }
  return {};
}

// The writers of the kinds: each appends the words after the kind's word,
// each after a space, as its reader reads them back.

void Put(std::string& line, std::string_view word) {
  line += ' ';
  line += word;
}

// A number that reads back as exactly itself.
std::string Number(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

void WriteKey(const ScriptEvent& e, std::string& line) {
  const KeyCode code = e.keys.front();
  if (auto name = KeyNameForCode(code)) {
    Put(line, *name);
    return;
  }
  char text[8];
  std::snprintf(text, sizeof text, "0x%04x", static_cast<unsigned>(code));
  Put(line, text);
}

void WriteJoystick(const ScriptEvent& e, std::string& line) {
  Put(line, std::to_string(e.index));
  Put(line, Number(e.position));
}

void WriteButton(const ScriptEvent& e, std::string& line) {
  Put(line, std::to_string(e.index));
  Put(line, e.down ? "down" : "up");
}

void WriteMouse(const ScriptEvent& e, std::string& line) {
  Put(line, std::to_string(e.dx));
  Put(line, std::to_string(e.dy));
}

void WritePpm(const ScriptEvent& e, std::string& line) {
  for (int us : e.intervals) Put(line, std::to_string(us));
  if (e.from != e.at && !e.intervals.empty()) {
    Put(line, "from");
    Put(line, ScriptTime(e.from));
  }
}

void WriteScreenshot(const ScriptEvent& e, std::string& line) { Put(line, e.path); }

void WriteNothing(const ScriptEvent&, std::string&) {}

// The catch-ups after a catchup line's own, each word the changes of its
// gap and length against the catch-up `cycle` before it (against 0 for the
// first cycle - 1), a 0 left empty; each word after a space.
std::string CatchupWords(const ScriptEvent& e, std::size_t cycle) {
  std::vector<long long> gaps{0}, lengths{static_cast<long long>(e.to - e.at)};
  std::string words;
  Time end = e.to;
  for (std::size_t i = 0; i + 1 < e.catchups.size(); i += 2) {
    const std::size_t k = i / 2 + 1;
    const auto gap = static_cast<long long>(e.catchups[i] - end);
    const auto length = static_cast<long long>(e.catchups[i + 1] - e.catchups[i]);
    const long long dg = gap - (k >= cycle ? gaps[k - cycle] : 0);
    const long long dl = length - (k >= cycle ? lengths[k - cycle] : 0);
    words += ' ';
    if (dg != 0) words += std::to_string(dg);
    words += ',';
    if (dl != 0) words += std::to_string(dl);
    gaps.push_back(gap);
    lengths.push_back(length);
    end = e.catchups[i + 1];
  }
  return words;
}

void WriteCatchup(const ScriptEvent& e, std::string& line) {
  Put(line, ScriptTime(e.to));
  if (e.catchups.empty()) return;
  // Whichever look back writes the fewest bytes: a frame loop that
  // catches up twice a frame repeats itself every second catch-up.
  std::string words;
  int cycle = 1;
  std::size_t bytes = 0;
  for (int c = 1; c <= Script::kMaxCatchupCycle; ++c) {
    std::string these = CatchupWords(e, static_cast<std::size_t>(c));
    const std::size_t cost = these.size() + (c > 1 ? std::strlen(" cycle 2") : 0);
    if (c == 1 || cost < bytes) {
      words = std::move(these);
      cycle = c;
      bytes = cost;
    }
  }
  if (cycle > 1) {
    Put(line, "cycle");
    Put(line, std::to_string(cycle));
  }
  Put(line, "then");
  line += words;
}

void WritePulses(const ScriptEvent& e, std::string& line) {
  Put(line, ScriptTime(e.from));
  for (int c : e.intervals) Put(line, std::to_string(c));
  if (e.repeat > 0) {
    Put(line, "repeat");
    Put(line, std::to_string(e.repeat));
  }
  if (e.repeat > 0 || !e.then.empty()) {
    Put(line, "every");
    Put(line, std::to_string(e.every));
  }
  if (e.then.empty()) return;
  Put(line, "then");
  // Each frame as its changes against the frame before: the gap, then
  // each interval, a 0 left empty.
  const std::size_t n = e.intervals.size() + 1;
  auto gap = static_cast<long long>(e.every);
  const int* before = e.intervals.data();
  for (std::size_t i = 0; i + n <= e.then.size(); i += n) {
    std::string word;
    for (std::size_t f = 0; f < n; ++f) {
      if (f > 0) word += ',';
      const long long change = f == 0 ? e.then[i] - gap : e.then[i + f] - before[f - 1];
      if (change != 0) word += std::to_string(change);
    }
    Put(line, word.empty() ? "0" : word);  // a frame of one pulse, unchanged
    gap = e.then[i];
    before = &e.then[i + 1];
  }
}

void WriteArguments(const ScriptEvent& e, std::string& line) {
  for (const std::string& a : e.arguments) Put(line, QuotedWord(a));
}

void WriteSetting(const ScriptEvent& e, std::string& line) {
  Put(line, e.name);
  Put(line, e.value ? QuotedWord(*e.value) : NoneWord(e.kind));
}

constexpr int kAny = ScriptKind::kAnyCount;

// Every kind of line, in the order of ScriptEvent::Kind: the parser and
// the writer both go by this table and nothing else.
constexpr ScriptKind kKinds[] = {
    {ScriptEvent::Kind::Key, "key", 1, 1, ReadKey, WriteKey},
    // Written as its keys, a "key" line each (ScriptLine).
    {ScriptEvent::Kind::Text, "text", 1, 1, ReadText, nullptr},
    {ScriptEvent::Kind::Joystick, "joystick", 2, 2, ReadJoystick, WriteJoystick},
    {ScriptEvent::Kind::Button, "button", 2, 2, ReadButton, WriteButton},
    {ScriptEvent::Kind::Mouse, "mouse", 2, 2, ReadMouse, WriteMouse},
    {ScriptEvent::Kind::Ppm, "ppm", 0, kAny, ReadPpm, WritePpm},
    {ScriptEvent::Kind::Screenshot, "screenshot", 1, 1, ReadScreenshot, WriteScreenshot},
    {ScriptEvent::Kind::Quit, "quit", 0, 0, ReadNothing, WriteNothing},
    {ScriptEvent::Kind::Recording, "recording", 0, 0, ReadRecording, WriteNothing},
    {ScriptEvent::Kind::Catchup, "catchup", 1, kAny, ReadCatchup, WriteCatchup},
    {ScriptEvent::Kind::Pulses, "pulses", 0, kAny, ReadPulses, WritePulses},
    {ScriptEvent::Kind::Arguments, "arguments", 0, kAny, ReadArguments, WriteArguments},
    {ScriptEvent::Kind::Environment, "environment", 2, 2, ReadSetting, WriteSetting},
    {ScriptEvent::Kind::File, "file", 2, 2, ReadSetting, WriteSetting},
};

// The table holds each kind once, at its place (File is the last kind).
constexpr bool EachKindAtItsPlace() {
  if (std::size(kKinds) != static_cast<std::size_t>(ScriptEvent::Kind::File) + 1) return false;
  for (std::size_t i = 0; i < std::size(kKinds); ++i)
    if (static_cast<std::size_t>(kKinds[i].kind) != i) return false;
  return true;
}
static_assert(EachKindAtItsPlace(), "kKinds lists every kind of ScriptEvent, in its order");

// Parses one event line (comment removed, not blank) into `e`; returns the
// problem or an empty string.
std::string ParseLine(const LineWords& w, ScriptEvent& e) {
  if (w[0] != "at") return "expected \"at <milliseconds> <event>\", found \"" + Printable(w[0]) + "\"";
  if (w.size() < 2 || !ParseTime(w[1], e.at, &e.atMs)) {
    // Digits the clock of a script cannot hold, or more than any number.
    const std::string whole = w.size() < 2 ? "" : w[1].substr(0, w[1].find('.'));
    if (!whole.empty() && whole.find_first_not_of("0123456789") == std::string::npos &&
        whole.find_first_not_of('0') != std::string::npos && (whole.size() > 10 || std::stoull(whole) > Script::kMaxMs))
      return "time " + Printable(w[1]) + " is later than the latest a script may name, " +
             std::to_string(Script::kMaxMs) + " ms";
    return "the time after \"at\" must be whole milliseconds, or with up to four decimals";
  }
  if (w.size() < 3) return "no event after the time";
  const ScriptKind* kind = ScriptKindNamed(w[2]);
  if (!kind) return "unknown event \"" + Printable(w[2]) + "\"";
  e.kind = kind->kind;
  const std::size_t args = w.size() - 3;
  const auto least = static_cast<std::size_t>(kind->minArguments);
  if (args < least || (kind->maxArguments != kAny && args > static_cast<std::size_t>(kind->maxArguments)))
    return "\"" + std::string(kind->word) + "\" takes " + std::to_string(least) +
           (least == 1 ? " argument" : " arguments") + ", found " + std::to_string(args);
  if (std::string bad = kind->read(w, e); !bad.empty()) return bad;
  if (e.isStart() && e.at != 0) return "\"" + std::string(kind->word) + "\" belongs at time 0, after \"recording\"";
  return {};
}

char HexDigit(unsigned v) { return "0123456789abcdef"[v & 15]; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

const ScriptKind& ScriptKindOf(ScriptEvent::Kind kind) { return kKinds[static_cast<std::size_t>(kind)]; }

const ScriptKind* ScriptKindNamed(std::string_view word) {
  for (const ScriptKind& kind : kKinds)
    if (word == kind.word) return &kind;
  return nullptr;
}

std::string QuotedWord(std::string_view bytes) {
  std::string word = "\"";
  for (char c : bytes) {
    const auto u = static_cast<unsigned char>(c);
    if (u > 0x20 && u < 0x7f && c != '"' && c != '\\' && c != '#') {
      word += c;
    } else {
      word += "\\x";
      word += HexDigit(u >> 4);
      word += HexDigit(u);
    }
  }
  return word + "\"";
}

bool UnquoteWord(std::string_view word, std::string& bytes) {
  bytes.clear();
  if (word.size() < 2 || word.front() != '"' || word.back() != '"') return false;
  for (std::size_t i = 1; i + 1 < word.size(); ++i) {
    const char c = word[i];
    if (c == '"') return false;
    if (c != '\\') {
      bytes += c;
      continue;
    }
    // "\xHH", within the quotes.
    if (i + 3 >= word.size() - 1 || word[i + 1] != 'x') return false;
    const int high = HexValue(word[i + 2]), low = HexValue(word[i + 3]);
    if (high < 0 || low < 0) return false;
    bytes += static_cast<char>(high * 16 + low);
    i += 3;
  }
  return true;
}

// The lines of a recording read from its open file, a piece at a time
// (pread: readers of one file keep their own place).
class ScriptFileLines {
 public:
  ScriptFileLines(std::FILE* file, std::uint64_t bytes) : fd_(::fileno(file)), bytes_(bytes) {}
  // The next line, without its line end, as NextLine gives it; false at the
  // end, and when a line is longer than kMaxStreamedLineBytes or the file
  // cannot be read (`problem` says which).
  bool next(std::string_view& line) {
    for (;;) {
      const std::size_t end = buffer_.find('\n', used_);
      if (end != std::string::npos) {
        line = std::string_view(buffer_).substr(used_, end - used_);
        used_ = end + 1;
        return true;
      }
      if (read_ >= bytes_) {
        if (used_ >= buffer_.size()) return false;
        line = std::string_view(buffer_).substr(used_);
        used_ = buffer_.size();
        return true;
      }
      if (buffer_.size() - used_ > Script::kMaxStreamedLineBytes) {
        problem_ = "a line is longer than " + SizeText(Script::kMaxStreamedLineBytes);
        return false;
      }
      buffer_.erase(0, used_);
      used_ = 0;
      char piece[65536];
      const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof piece, bytes_ - read_));
      const ssize_t n = ::pread(fd_, piece, want, static_cast<off_t>(read_));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        problem_ = "cannot be read";
        return false;
      }
      buffer_.append(piece, static_cast<std::size_t>(n));
      read_ += static_cast<std::uint64_t>(n);
    }
  }
  const std::string& problem() const { return problem_; }

 private:
  int fd_;
  std::uint64_t bytes_;
  std::uint64_t read_ = 0;  // the bytes of the file read into the buffer so far
  std::string buffer_;
  std::size_t used_ = 0;  // the bytes of the buffer given out as lines
  std::string problem_;
};

Time ScriptEvent::end() const {
  if (kind == Kind::Catchup && !catchups.empty()) return catchups[catchups.size() - 2];
  if (kind != Kind::Pulses) return at;
  // The start of the last frame, then its intervals.
  Time last = from + static_cast<Time>(repeat) * every;
  const int* frame = intervals.data();
  const std::size_t n = intervals.size() + 1;
  for (std::size_t i = 0; i + n <= then.size(); i += n) {
    last += static_cast<Time>(then[i]);
    frame = &then[i + 1];
  }
  for (std::size_t i = 0; i + 1 < n; ++i) last += static_cast<Time>(frame[i]);
  return last;
}

std::string ScriptTime(Time clocks) {
  // The least number of ten-thousandths of a millisecond that reads back
  // as this clock (ParseTime truncates).
  const auto scaled = static_cast<unsigned __int128>(clocks) * 10000000;
  const auto n = static_cast<std::uint64_t>((scaled + kPitHz - 1) / kPitHz);
  char text[32];
  std::snprintf(text, sizeof text, "%llu.%04llu", static_cast<unsigned long long>(n / 10000),
                static_cast<unsigned long long>(n % 10000));
  return text;
}

std::optional<Script> Script::Parse(std::istream& in, const std::string& name, std::string* error) {
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return Parse(std::move(text), name, error);
}

// What checking a script line by line carries from one line to the next.
struct Script::Checker {
  std::string previousTime;
  Time previousAt = 0;
  Time catchupsEnd = 0;  // where the last catch-up of the last catchup line ended
  int catchupsLine = 0;
  int number = 0;
  bool startOpen = false;  // only a recording's start lines came since "recording"
  bool argumentsSeen = false;
};

std::string Script::startProblem(const Checker& c, const std::vector<std::string>& words, const ScriptEvent& e) const {
  const auto named = [&](const std::vector<ScriptStart::Setting>& settings, bool anyCase) {
    return std::any_of(settings.begin(), settings.end(), [&](const ScriptStart::Setting& s) {
      return anyCase ? SameLetters(s.first, e.name) : s.first == e.name;
    });
  };
  if (!c.startOpen) return "\"" + words[2] + "\" belongs to a recording's start: right after \"at 0 recording\"";
  if (e.kind == ScriptEvent::Kind::Arguments && c.argumentsSeen)
    return "a recording's start has one \"arguments\" line";
  if (e.kind == ScriptEvent::Kind::Environment && named(start_.environment, false))
    return "the start names variable " + Printable(e.name) + " twice";
  // File names are matched case-blind, as the program opens them.
  if (e.kind == ScriptEvent::Kind::File && named(start_.files, true))
    return "the start names file " + Printable(e.name) + " twice";
  return {};
}

std::string Script::placeProblem(const Checker& c, const std::vector<std::string>& words, const ScriptEvent& e) const {
  if (count_ > 0 && e.at < c.previousAt)
    return "time " + Printable(words[1]) + " is before the previous line's " + Printable(c.previousTime) +
           "; lines must be in time order";
  if (e.kind == ScriptEvent::Kind::Recording && count_ > 0) return "\"recording\" belongs at time 0, on the first line";
  if (e.isStart()) return startProblem(c, words, e);
  // The catch-ups of a line after "then" go on past the lines below it;
  // the next catchup line starts after the last of them has ended.
  if (e.kind == ScriptEvent::Kind::Catchup && e.at < c.catchupsEnd)
    return "catchup at " + Printable(words[1]) + " comes before the end of the last catch-up of line " +
           std::to_string(c.catchupsLine) + ", at " + ScriptTime(c.catchupsEnd) + " ms";
  return {};
}

void Script::take(Checker& c, ScriptEvent& e, const std::string& time) {
  c.startOpen = e.kind == ScriptEvent::Kind::Recording || (c.startOpen && e.isStart());
  switch (e.kind) {
    case ScriptEvent::Kind::Recording: recorded_ = true; break;
    case ScriptEvent::Kind::Ppm:
    case ScriptEvent::Kind::Pulses: givesPulses_ = true; break;
    case ScriptEvent::Kind::Catchup:
      c.catchupsEnd = e.catchups.empty() ? e.to : e.catchups.back();
      c.catchupsLine = c.number;
      break;
    case ScriptEvent::Kind::Joystick: axes_ |= 1u << e.index; break;
    case ScriptEvent::Kind::Arguments:
      start_.known = c.argumentsSeen = true;
      start_.arguments = std::move(e.arguments);
      break;
    case ScriptEvent::Kind::Environment:
      start_.known = true;
      start_.environment.emplace_back(e.name, std::move(e.value));
      break;
    case ScriptEvent::Kind::File:
      start_.known = true;
      start_.files.emplace_back(e.name, std::move(e.value));
      break;
    default: break;
  }
  c.previousTime = time;
  c.previousAt = e.at;
  lastMs_ = e.atMs;
  lastTime_ = std::max(lastTime_, e.end());
  ++count_;
}

bool Script::check(Checker& c, std::string_view line, const std::string& name, std::string* error,
                   const NameCheck& screenshotCheck) {
  ++c.number;
  const std::vector<std::string> words = EventWords(line);
  if (words.empty()) return true;
  ScriptEvent e;
  e.line = c.number;
  std::string problem = ParseLine(words, e);
  if (problem.empty() && e.kind == ScriptEvent::Kind::Screenshot && screenshotCheck) {
    if (const std::string why = screenshotCheck(e.path); !why.empty())
      problem = "screenshot " + Printable(e.path) + ": " + why;
  }
  if (problem.empty()) problem = placeProblem(c, words, e);
  if (!problem.empty()) {
    if (error) *error = Printable(name) + ":" + std::to_string(c.number) + ": " + problem;
    return false;
  }
  take(c, e, words[1]);
  return true;
}

std::optional<Script> Script::Parse(std::string text, const std::string& name, std::string* error,
                                    const NameCheck& screenshotCheck) {
  // Every line is checked here, once; only the text and what the player
  // needs before the first event are kept.
  Script script;
  Checker checker;
  std::size_t at = 0;
  std::string_view line;
  while (NextLine(text, at, line))
    if (!script.check(checker, line, name, error, screenshotCheck)) return std::nullopt;
  script.text_ = std::move(text);
  return script;
}

Script::Reader::Reader(const Script& script) : script_(&script) {
  if (script.file_) file_ = std::make_shared<ScriptFileLines>(script.file_.get(), script.fileBytes_);
}

bool Script::Reader::nextLine(std::string_view& line) {
  if (file_) return file_->next(line);
  return NextLine(script_->text_, at_, line);
}

bool Script::Reader::next(ScriptEvent& e) {
  std::string_view line;
  while (nextLine(line)) {
    ++line_;
    const std::vector<std::string> words = EventWords(line);
    if (words.empty()) continue;
    e = ScriptEvent{};
    e.line = line_;
    // Every line was checked when the script was parsed; a recording's
    // file that changed since ends where it no longer reads.
    if (!ParseLine(words, e).empty()) return false;
    return true;
  }
  return false;
}

const std::vector<ScriptEvent>& Script::events() const {
  if (!all_) {
    all_.emplace();
    all_->reserve(count_);
    Reader reader(*this);
    for (ScriptEvent e; reader.next(e);) all_->push_back(std::move(e));
  }
  return *all_;
}

namespace {

// Why a script file was not read, after its name.
std::string ReadProblem(FileReadStatus status) {
  return status == FileReadStatus::CannotOpen ? std::string("cannot open the input script")
                                              : FileReadProblem(status, Script::kMaxScriptBytes, "an input script");
}

}  // namespace

std::optional<Script> Script::Load(const std::string& path, std::string* error, const NameCheck& screenshotCheck) {
  std::string text;
  const FileReadStatus status = ReadWholeFile(path, kMaxScriptBytes, text);
  if (status == FileReadStatus::TooLarge) return LoadStreamed(path, error, screenshotCheck);
  if (status != FileReadStatus::Ok) {
    if (error) *error = Printable(path) + ": " + ReadProblem(status);
    return std::nullopt;
  }
  return Parse(std::move(text), path, error, screenshotCheck);
}

std::optional<Script> Script::LoadStreamed(const std::string& path, std::string* error,
                                           const NameCheck& screenshotCheck) {
  std::FILE* opened = nullptr;
  const FileReadStatus status = OpenForReading(path, UINT64_MAX, opened);
  auto refuse = [&](const std::string& why) {
    if (error) *error = Printable(path) + ": " + why;
    return std::nullopt;
  };
  if (status != FileReadStatus::Ok) return refuse(ReadProblem(status));
  Script script;
  script.file_.reset(opened, [](std::FILE* f) { std::fclose(f); });
  struct stat info {};
  if (::fstat(::fileno(opened), &info) != 0) return refuse("cannot be read");
  script.fileBytes_ = static_cast<std::uint64_t>(info.st_size);
  // Only a recording is played from its file: one the program made may be
  // as long as its flight.
  ScriptFileLines lines(opened, script.fileBytes_);
  Checker checker;
  std::string_view line;
  const std::string tooLarge = FileReadProblem(FileReadStatus::TooLarge, kMaxScriptBytes, "an input script") +
                               " (only a recording, beginning \"at 0 recording\", may be larger)";
  while (lines.next(line)) {
    if (!script.check(checker, line, path, error, screenshotCheck)) return std::nullopt;
    if (script.count_ == 1 && !script.recorded_) return refuse(tooLarge);
  }
  // Before its first event it is no recording yet.
  if (script.count_ == 0) return refuse(tooLarge);
  if (!lines.problem().empty()) return refuse(lines.problem());
  return script;
}

}  // namespace pc
