#include "platform/host/script/InputRecorder.h"

#include <algorithm>
#include <cstdio>

namespace pc {

namespace {

using Kind = ScriptEvent::Kind;

ScriptEvent At(Time now, Kind kind) {
  ScriptEvent e;
  e.at = now;
  e.kind = kind;
  return e;
}

}  // namespace

std::string ScriptLine(const ScriptEvent& e) {
  // Keys go one a line: a text, or a key event of more keys than one, as a
  // "key" line for each (any key reads back from one, a text only
  // printable characters).
  if (e.kind == Kind::Text || (e.kind == Kind::Key && e.keys.size() != 1)) {
    std::string lines;
    for (KeyCode code : e.keys) {
      ScriptEvent key = At(e.at, Kind::Key);
      key.keys.push_back(code);
      if (!lines.empty()) lines += '\n';
      lines += ScriptLine(key);
    }
    return lines.empty() ? "at " + ScriptTime(e.at) : lines;
  }
  const ScriptKind& kind = ScriptKindOf(e.kind);
  std::string line = "at " + ScriptTime(e.at) + " " + kind.word;
  kind.write(e, line);
  return line;
}

namespace {
constexpr char kHeader[] =
    "# A recording of a live run: what the devices gave the program, at the\n"
    "# virtual time they gave it. --headless --input=THIS plays it back.\n"
    "at 0.0000 recording\n";

bool Earlier(const ScriptEvent& a, const ScriptEvent& b) { return a.at < b.at || (a.at == b.at && a.order < b.order); }
}  // namespace

bool InputRecorder::open(const std::string& path, std::string* error) {
  std::string why;
  if (!out_.open(path, OutputFile::Mode::Replace, &why)) {
    if (error) *error = why + " (the recording cannot be written)";
    return false;
  }
  std::fputs(kHeader, out_.stream());
  return true;
}

std::string StartLines(const ScriptStart& start) {
  std::string lines;
  ScriptEvent e;
  e.kind = Kind::Arguments;
  e.arguments = start.arguments;
  lines += ScriptLine(e) + "\n";
  for (const auto& [name, value] : start.environment) {
    e.kind = Kind::Environment;
    e.name = name;
    e.value = value;
    lines += ScriptLine(e) + "\n";
  }
  for (const auto& [name, bytes] : start.files) {
    e.kind = Kind::File;
    e.name = name;
    e.value = bytes;
    lines += ScriptLine(e) + "\n";
  }
  return lines;
}

void InputRecorder::start(const ScriptStart& start) {
  start_ = StartLines(start);
  if (out_.isOpen()) std::fwrite(start_.data(), 1, start_.size(), out_.stream());
}

void InputRecorder::add(ScriptEvent e) {
  latest_ = std::max(latest_, e.at);
  if (e.kind != Kind::Catchup) {
    otherSeen_ = true;
    otherAt_ = std::max(otherAt_, e.at);
  }
  e.order = nextOrder_++;
  lines_.push_back(std::move(e));
  writeSettled();
}

ScriptEvent* InputRecorder::lastLine(ScriptEvent::Kind kind) {
  for (auto it = lines_.rbegin(); it != lines_.rend(); ++it)
    if (it->kind == kind) return &*it;
  return nullptr;
}

void InputRecorder::writeSettled() {
  if (!out_.isOpen() || lines_.empty()) return;
  // A line still to come is due no earlier than the latest moment handed
  // over, or than the open frame of pulses; the last line of pulses may
  // still take more frames. Everything due before both is settled.
  Time limit = frame_.empty() ? latest_ : std::min(latest_, frameAt_);
  if (const ScriptEvent* pulses = lastLine(Kind::Pulses); pulses && pulses->thenFrames() < kMaxThenFrames)
    limit = std::min(limit, pulses->at);
  // And the last catchup line may still take catch-ups.
  if (const ScriptEvent* catchups = lastLine(Kind::Catchup); catchups && takesCatchups(*catchups))
    limit = std::min(limit, catchups->at);
  // Sorting keeps the lines of pulses in their order, so the last of them
  // stays the one a frame can join.
  std::stable_sort(lines_.begin(), lines_.end(), Earlier);
  std::size_t settled = 0;
  while (settled < lines_.size() && lines_[settled].at < limit) {
    const std::string line = ScriptLine(lines_[settled]) + "\n";
    std::fwrite(line.data(), 1, line.size(), out_.stream());
    ++settled;
  }
  lines_.erase(lines_.begin(), lines_.begin() + static_cast<std::ptrdiff_t>(settled));
}

void InputRecorder::key(Time now, KeyCode code) {
  ScriptEvent e = At(now, Kind::Key);
  e.keys.push_back(code);
  add(std::move(e));
}

void InputRecorder::axis(Time now, int axis, double position) {
  if (axis < 0 || axis > 3) return;
  const auto i = static_cast<std::size_t>(axis);
  if (axisKnown_[i] && axis_[i] == position) return;
  axisKnown_[i] = true;
  axis_[i] = position;
  ScriptEvent e = At(now, Kind::Joystick);
  e.index = axis;
  e.position = position;
  add(std::move(e));
}

void InputRecorder::button(Time now, int button, bool down) {
  if (button < 0 || button > 3 || button_[static_cast<std::size_t>(button)] == down) return;
  button_[static_cast<std::size_t>(button)] = down;
  ScriptEvent e = At(now, Kind::Button);
  e.index = button;
  e.down = down;
  add(std::move(e));
}

void InputRecorder::mouse(Time now, int dx, int dy) {
  // One motion can exceed what a line holds: split it.
  while (dx != 0 || dy != 0) {
    ScriptEvent e = At(now, Kind::Mouse);
    e.dx = std::clamp(dx, -Script::kMaxMouseStep, Script::kMaxMouseStep);
    e.dy = std::clamp(dy, -Script::kMaxMouseStep, Script::kMaxMouseStep);
    dx -= e.dx;
    dy -= e.dy;
    add(std::move(e));
  }
}

void InputRecorder::pulseTrain(Time now, const std::vector<int>& intervalsUs, Time from) {
  ScriptEvent e = At(now, Kind::Ppm);
  for (int us : intervalsUs) e.intervals.push_back(std::clamp(us, 1, Script::kMaxPpmIntervalUs));
  if (e.intervals.size() > static_cast<std::size_t>(Script::kMaxPpmChannels))
    e.intervals.resize(static_cast<std::size_t>(Script::kMaxPpmChannels));
  e.from = std::max(from, now);
  add(std::move(e));
}

void InputRecorder::quit(Time now) { add(At(now, Kind::Quit)); }

void InputRecorder::screenshot(Time now, const std::string& name) {
  ScriptEvent e = At(now, Kind::Screenshot);
  e.path = name;
  add(std::move(e));
}

bool InputRecorder::takesCatchups(const ScriptEvent& line) const {
  return line.catchups.size() / 2 < kMaxThenCatchups && latest_ <= line.at + kPitHz;
}

void InputRecorder::catchup(Time now, Time to) {
  // A word of the catchup line still open, unless something else was
  // handed over at this moment already: the catch-up came after it, and a
  // line of its own keeps that order.
  if (!(otherSeen_ && otherAt_ >= now)) {
    if (ScriptEvent* line = lastLine(Kind::Catchup)) {
      latest_ = std::max(latest_, now);
      if (takesCatchups(*line) && now >= (line->catchups.empty() ? line->to : line->catchups.back())) {
        line->catchups.push_back(now);
        line->catchups.push_back(to);
        writeSettled();
        return;
      }
    }
  }
  ScriptEvent e = At(now, Kind::Catchup);
  e.to = to;
  add(std::move(e));
}

void InputRecorder::pulse(Time now, Time at) {
  const std::size_t maxPulses = static_cast<std::size_t>(Script::kMaxPpmChannels) + 2;
  latest_ = std::max(latest_, now);
  otherSeen_ = true;
  otherAt_ = std::max(otherAt_, now);
  if (!frame_.empty() && (at <= frame_.back() || at - frame_.back() > kSyncGap || frame_.size() == maxPulses)) {
    mergeFrame(lines_, frameAt_, frameOrder_, frame_);
    frame_.clear();
    frameAt_ = now;
    frameOrder_ = nextOrder_++;
    frame_.push_back(at);
    writeSettled();
    return;
  }
  if (frame_.empty()) {
    frameAt_ = now;
    frameOrder_ = nextOrder_++;
  }
  frame_.push_back(at);
}

void InputRecorder::mergeFrame(std::vector<ScriptEvent>& lines, Time at, std::uint64_t order,
                               const std::vector<Time>& pulses) {
  if (pulses.empty()) return;
  std::vector<int> intervals;
  for (std::size_t i = 1; i < pulses.size(); ++i) intervals.push_back(static_cast<int>(pulses[i] - pulses[i - 1]));
  const Time start = pulses.front();
  // The line of the frame before, if no other line of pulses came since.
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    if (it->kind != Kind::Pulses) continue;
    ScriptEvent& last = *it;
    if (last.intervals.size() != intervals.size()) break;
    // The line's last frame: where it begins and its intervals.
    const std::size_t n = intervals.size() + 1;
    const std::size_t thenFrames = last.thenFrames();
    Time lastStart = last.from + static_cast<Time>(last.repeat) * last.every;
    const int* lastIntervals = last.intervals.data();
    for (std::size_t i = 0; i < thenFrames; ++i) {
      lastStart += static_cast<Time>(last.then[i * n]);
      lastIntervals = &last.then[i * n + 1];
    }
    Time lastLength = 0;
    for (std::size_t i = 0; i + 1 < n; ++i) lastLength += static_cast<Time>(lastIntervals[i]);
    const Time gap = start - lastStart;
    if (start <= lastStart + lastLength || gap > kPitHz) break;
    // The same frame again, as far after the one before as that one was
    // after its own: one more repeat.
    if (thenFrames == 0 && last.intervals == intervals && last.repeat < Script::kMaxRepeat &&
        (last.repeat == 0 || gap == last.every)) {
      last.every = gap;
      ++last.repeat;
      return;
    }
    if (thenFrames >= kMaxThenFrames) break;
    // A frame like the one before, a word after "then"; the first word's
    // gap is measured against "every", which is that gap itself when the
    // line has no repeats.
    if (last.repeat == 0 && thenFrames == 0) last.every = gap;
    last.then.push_back(static_cast<int>(gap));
    last.then.insert(last.then.end(), intervals.begin(), intervals.end());
    return;
  }
  ScriptEvent e = At(at, Kind::Pulses);
  e.order = order;
  e.from = start;
  e.intervals = std::move(intervals);
  lines.push_back(std::move(e));
}

std::vector<ScriptEvent> InputRecorder::events() const {
  std::vector<ScriptEvent> all = lines_;
  mergeFrame(all, frameAt_, frameOrder_, frame_);
  std::stable_sort(all.begin(), all.end(), Earlier);
  return all;
}

std::string InputRecorder::text() const {
  std::string out = kHeader + start_;
  for (const ScriptEvent& e : events()) out += ScriptLine(e) + "\n";
  return out;
}

bool InputRecorder::finish(std::string* error) {
  if (!out_.isOpen()) return true;
  mergeFrame(lines_, frameAt_, frameOrder_, frame_);
  frame_.clear();
  std::stable_sort(lines_.begin(), lines_.end(), Earlier);
  for (const ScriptEvent& e : lines_) {
    const std::string line = ScriptLine(e) + "\n";
    std::fwrite(line.data(), 1, line.size(), out_.stream());
  }
  lines_.clear();
  std::string why;
  if (!out_.commit(&why)) {
    if (error) *error = why + " (writing the recording failed)";
    return false;
  }
  return true;
}

}  // namespace pc
