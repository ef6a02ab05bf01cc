/*
 * Turns the text of an input script into a list of events in time order. Parse() strips the
 * comment from each line, splits it into words and has ParseLine check them and fill a fresh
 * event; it then compares the time with the event before. The first problem ends the parse, and no
 * partial script is returned.
 */
#include "platform/host/Script.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

namespace pc {

namespace {

// Splits at any white space, so tabs and the carriage return of a DOS line ending vanish. There is
// no quoting: an argument cannot contain a space.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  std::string w;
  while (in >> w) words.push_back(w);
  return words;
}

// The whole word must be the number: "12a" fails, and so does "+5", as from_chars takes no plus
// sign. An unsigned T also refuses "-5".
template <typename T>
bool ParseInteger(const std::string& s, T& out) {
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, out);
  return ec == std::errc() && p == end;
}

// The isfinite test matters to callers that check a range, since a NaN is neither below the
// minimum nor above the maximum.
bool ParseReal(const std::string& s, double& out) {
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, out);
  return ec == std::errc() && p == end && std::isfinite(out);
}

// Parses one event line (comment removed, not blank) into `e`; returns the
// problem or an empty string.
std::string ParseLine(const std::vector<std::string>& w, ScriptEvent& e) {
  // The caller passes at least one word, so w[0] exists. On failure `e` may be partly filled and
  // must be dropped.
  if (w[0] != "at") return "expected \"at <milliseconds> <event>\", found \"" + w[0] + "\"";
  if (w.size() < 2 || !ParseInteger(w[1], e.atMs)) return "the time after \"at\" must be whole milliseconds";
  if (w.size() < 3) return "no event after the time";
  const std::string& kind = w[2];
  const std::size_t args = w.size() - 3;
  // Returns an empty string when the number of words after the kind is right. Each branch calls it
  // before reading w[3] or w[4], which makes those accesses valid.
  auto count = [&](std::size_t n) -> std::string {
    if (args == n) return {};
    return "\"" + kind + "\" takes " + std::to_string(n) + (n == 1 ? " argument" : " arguments") + ", found " +
           std::to_string(args);
  };
  if (kind == "key") {
    e.kind = ScriptEvent::Kind::Key;
    if (auto bad = count(1); !bad.empty()) return bad;
    auto code = KeyCodeForName(w[3]);
    if (!code) return "unknown key \"" + w[3] + "\"";
    e.keys.push_back(*code);
  } else if (kind == "text") {
    e.kind = ScriptEvent::Kind::Text;
    if (auto bad = count(1); !bad.empty()) return bad;
    // Each character is looked up as a key name of its own, so "qwe" gives three key codes in one
    // event, all at the same time.
    for (char c : w[3]) {
      auto code = KeyCodeForName(std::string(1, c));
      if (!code) return "text may hold only printable ASCII characters";
      e.keys.push_back(*code);
    }
  } else if (kind == "joystick") {
    e.kind = ScriptEvent::Kind::Joystick;
    if (auto bad = count(2); !bad.empty()) return bad;
    if (!ParseInteger(w[3], e.index) || e.index < 0 || e.index > 3) return "joystick axis must be 0 to 3";
    if (!ParseReal(w[4], e.position) || e.position < -1.0 || e.position > 1.0)
      return "joystick position must be a number from -1.0 to 1.0";
  } else if (kind == "button") {
    e.kind = ScriptEvent::Kind::Button;
    if (auto bad = count(2); !bad.empty()) return bad;
    if (!ParseInteger(w[3], e.index) || e.index < 0 || e.index > 3) return "button must be 0 to 3";
    if (w[4] == "down")
      e.down = true;
    else if (w[4] == "up")
      e.down = false;
    else
      return "button state must be \"down\" or \"up\"";
  } else if (kind == "mouse") {
    e.kind = ScriptEvent::Kind::Mouse;
    if (auto bad = count(2); !bad.empty()) return bad;
    // The limit holds for each axis in both directions: -32767 passes, 32768 does not.
    if (!ParseInteger(w[3], e.dx) || !ParseInteger(w[4], e.dy) || std::abs(e.dx) > Script::kMaxMouseStep ||
        std::abs(e.dy) > Script::kMaxMouseStep)
      return "mouse motion must be two whole numbers of mickeys";
  } else if (kind == "ppm") {
    e.kind = ScriptEvent::Kind::Ppm;
    // Only the upper count is checked, so a bare "ppm" is valid and leaves the interval list
    // empty.
    if (args > static_cast<std::size_t>(Script::kMaxPpmChannels))
      return "ppm takes at most " + std::to_string(Script::kMaxPpmChannels) + " channel intervals";
    for (std::size_t i = 3; i < w.size(); ++i) {
      int us = 0;
      // Zero is refused as well as negative values.
      if (!ParseInteger(w[i], us) || us <= 0 || us > Script::kMaxPpmIntervalUs)
        return "ppm interval \"" + w[i] + "\" must be whole microseconds from 1 to " +
               std::to_string(Script::kMaxPpmIntervalUs);
      e.intervals.push_back(us);
    }
  } else if (kind == "screenshot") {
    e.kind = ScriptEvent::Kind::Screenshot;
    if (auto bad = count(1); !bad.empty()) return bad;
    e.path = w[3];
  } else if (kind == "quit") {
    e.kind = ScriptEvent::Kind::Quit;
    if (auto bad = count(0); !bad.empty()) return bad;
  } else {
    return "unknown event \"" + kind + "\"";
  }
  return {};
}

}  // namespace

std::optional<Script> Script::Parse(std::istream& in, const std::string& name, std::string* error) {
  Script script;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    // Cuts at the first "#" wherever it stands, even inside a word, so neither a text nor a
    // screenshot path can contain one.
    if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::vector<std::string> words = Words(line);
    // Blank and comment-only lines give no event but have been counted, so line numbers in
    // messages match an editor's.
    if (words.empty()) continue;
    ScriptEvent e;
    e.line = number;
    std::string problem = ParseLine(words, e);
    // Equal times are allowed and keep their order in the file: 1500 after 1500 passes, 1499 after
    // 1500 does not. lastMs() relies on this order when it takes the last event's time.
    if (problem.empty() && !script.events_.empty() && e.atMs < script.events_.back().atMs)
      problem = "time " + std::to_string(e.atMs) + " is before the previous line's " +
                std::to_string(script.events_.back().atMs) + "; lines must be in time order";
    if (!problem.empty()) {
      if (error) *error = name + ":" + std::to_string(number) + ": " + problem;
      return std::nullopt;
    }
    script.events_.push_back(std::move(e));
  }
  return script;
}

// The path doubles as the name in Parse's messages, which then read like "run.txt:3: ...".
std::optional<Script> Script::Load(const std::string& path, std::string* error) {
  std::ifstream in(path);
  if (!in) {
    if (error) *error = path + ": cannot open the input script";
    return std::nullopt;
  }
  return Parse(in, path, error);
}

}  // namespace pc
