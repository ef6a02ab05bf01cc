/*
 * Models three timer channels by arithmetic: port writes and gate changes edit a channel's start,
 * reload and flags, and count() and output() derive the counter and pin level for the time they
 * are given. A reload written in mid-period waits in pendingReload; segment() looks through to it
 * without changing the channel, while settle() puts it in force, which must come before the timing
 * fields are edited. Channel 0 also keeps one clock event at most, which raises IRQ 0 and in modes
 * 2 and 3 books its successor.
 */
#include "platform/board/Pit.h"

#include "platform/board/Board.h"

namespace pc {

namespace {

bool Periodic(int mode) { return mode == 2 || mode == 3; }

// The clocks into the square wave's current half, the half's length and
// whether it is the first (output high) half.
struct Half {
  std::uint64_t into;
  std::uint64_t length;
  bool high;
};

// With reload 5 the high half takes 3 clocks and the low half 2, so elapsed 9 is clock 4 of its
// period and gives into 1, length 2, low.
Half SquareHalf(std::uint32_t reload, std::uint64_t elapsed) {
  std::uint64_t inPeriod = elapsed % reload;
  std::uint64_t first = (reload + 1) / 2;  // an odd count is high one clock longer
  if (inPeriod < first) return {inPeriod, first, true};
  return {inPeriod - first, reload - first, false};
}

}  // namespace

Pit::Pit(Board& board) : board_(board) {
  // As the BIOS leaves it: channel 0 in mode 3 with 65536, channel 1 the
  // memory refresh (mode 2, 18), channel 2 in mode 3 with its gate low.
  channels_[1].mode = 2;
  channels_[1].reload = 18;
  channels_[2].gate = false;
  ports_ = board_.bus.map(0x40, 0x43, this);
  scheduleIrq0();
}

Pit::Segment Pit::segment(const Channel& c, Time t) const {
  if (c.pendingReload && t >= c.pendingAt) return {c.pendingAt, *c.pendingReload};
  return {c.start, c.reload};
}

// Once the pending reload is committed, times before pendingAt can no longer be answered with the
// old one: count() and output() take them as before the start.
void Pit::settle(Channel& c, Time t) {
  if (c.pendingReload && t >= c.pendingAt) {
    c.start = c.pendingAt;
    c.reload = *c.pendingReload;
    c.pendingReload.reset();
  }
}

bool Pit::counting(int ch) const {
  const Channel& c = channels_[ch & 3];
  return c.loaded && c.gate;
}

std::uint32_t Pit::reload(int ch, Time t) const { return segment(channels_[ch & 3], t).reload; }

std::uint16_t Pit::count(int ch, Time t) const {
  const Channel& c = channels_[ch & 3];
  Segment s = segment(c, t);
  if (!c.loaded || !c.gate || t < s.start) return static_cast<std::uint16_t>(s.reload);
  std::uint64_t elapsed = t - s.start;
  std::uint64_t value;
  if (c.mode == 2) {
    value = s.reload - elapsed % s.reload;
  } else if (c.mode == 3) {
    Half h = SquareHalf(s.reload, elapsed);
    // An odd reload sweeps even numbers from a different top in each half: 5 gives 6, 4, 2 while
    // high and 4, 2 while low.
    std::uint64_t top = (s.reload & 1) ? (h.high ? s.reload + 1 : s.reload - 1) : s.reload;
    value = top - 2 * h.into;
  } else {
    // Reload 3 at elapsed 4 gives 3 + 65536 - 4 = 65535; the added 65536 keeps the unsigned
    // subtraction from going below zero.
    value = (s.reload + 0x10000 - elapsed % 0x10000);  // falls through 0 and wraps
  }
  return static_cast<std::uint16_t>(value & 0xFFFF);
}

bool Pit::output(int ch, Time t) const {
  const Channel& c = channels_[ch & 3];
  Segment s = segment(c, t);
  if (!c.loaded || !c.gate || t < s.start) return c.mode != 0;
  std::uint64_t elapsed = t - s.start;
  switch (c.mode) {
    case 2: return elapsed % s.reload != s.reload - 1;
    case 3: return SquareHalf(s.reload, elapsed).high;
    default: return elapsed >= s.reload;
  }
}

void Pit::cancelIrq0() {
  Channel& c = channels_[0];
  if (c.event) board_.clock.cancel(c.event);
  c.event = 0;
}

void Pit::scheduleIrq0() { scheduleIrq0After(board_.now()); }

void Pit::scheduleIrq0After(Time now) {
  Channel& c = channels_[0];
  cancelIrq0();
  if (!c.loaded || !c.gate) return;
  Time at;
  if (c.pendingReload) {
    at = c.pendingAt;
  } else if (Periodic(c.mode)) {
    // The added 1 makes the result strictly later than `now`: start 100, reload 50 and now 200
    // give 250. The event below passes its own time here and would otherwise book the same moment
    // again.
    at = c.start + ((now - c.start) / c.reload + 1) * c.reload;
  } else {
    at = c.start + c.reload;
    if (at <= now && now > c.start) return;  // the one count is over
  }
  c.event = board_.clock.schedule(at, [this, at] {
    Channel& ch0 = channels_[0];
    // The id is forgotten first because rescheduling calls cancelIrq0(), which would otherwise
    // cancel the event that has just fired. Working from `at` instead of the current time keeps a
    // late run from skipping a period.
    ch0.event = 0;
    settle(ch0, at);
    board_.raiseIrq(0, at);
    if (Periodic(ch0.mode)) scheduleIrq0After(at);
  });
}

Audio::Hold Pit::beforeSpeakerChange(int ch) { return ch == 2 ? board_.audio.change() : Audio::Hold(); }

void Pit::setGate(int ch, bool high) {
  Channel& c = channels_[ch & 3];
  // Speaker::out() calls this on every write to port 61h, so an unchanged level must not restart
  // the count.
  if (c.gate == high) return;
  const Audio::Hold hold = beforeSpeakerChange(ch);
  Time now = board_.now();
  settle(c, now);
  c.gate = high;
  if (high) {
    c.start = now;  // a rising gate restarts the count
    c.pendingReload.reset();
  }
  if (ch == 0) scheduleIrq0();
}

void Pit::loadCount(int ch, std::uint32_t value) {
  Channel& c = channels_[ch];
  std::uint32_t reload = value == 0 ? 0x10000 : value;
  const Audio::Hold hold = beforeSpeakerChange(ch);
  Time now = board_.now();
  // A reload already due is committed first, so that the period end below is reckoned from the
  // count in force.
  settle(c, now);
  if (c.loaded && c.gate && Periodic(c.mode) && now >= c.start) {
    // A new count while counting takes effect at the end of the period.
    c.pendingReload = reload;
    c.pendingAt = c.start + ((now - c.start) / c.reload + 1) * c.reload;
  } else {
    c.reload = reload;
    c.start = now;
    c.loaded = true;
    c.pendingReload.reset();
  }
  if (ch == 0) scheduleIrq0();
}

std::uint8_t Pit::in(std::uint16_t port) {
  if (port == 0x43) return 0xFF;  // the control register cannot be read
  Channel& c = channels_[port - 0x40];
  {
    const Audio::Hold hold = port == 0x42 ? board_.audio.hold() : Audio::Hold();
    settle(c, board_.now());
  }
  std::uint16_t value;
  bool high;
  // With access 3 a latched 1234h reads as 34h, then 12h, and the second read frees the latch. Its
  // own flag, latchHigh, leaves the byte order of unlatched reads undisturbed.
  if (c.latch) {
    value = *c.latch;
    if (c.access == 3) {
      high = c.latchHigh;
      c.latchHigh = !c.latchHigh;
      if (high) c.latch.reset();
    } else {
      high = c.access == 2;
      c.latch.reset();
    }
  } else {
    value = count(port - 0x40, board_.now());
    if (c.access == 3) {
      high = c.readHigh;
      c.readHigh = !c.readHigh;
    } else {
      high = c.access == 2;
    }
  }
  return static_cast<std::uint8_t>(high ? value >> 8 : value & 0xFF);
}

void Pit::out(std::uint16_t port, std::uint8_t value) {
  if (port == 0x43) {
    int ch = value >> 6;
    if (ch == 3) return;  // read-back (8254 only) is not modelled
    Channel& c = channels_[ch];
    int access = (value >> 4) & 3;
    if (access == 0) {  // counter latch: the first latch holds until read
      if (!c.latch) {
        c.latch = count(ch, board_.now());
        c.latchHigh = false;
      }
      return;
    }
    const Audio::Hold hold = beforeSpeakerChange(ch);
    settle(c, board_.now());
    int mode = (value >> 1) & 7;
    if (mode >= 6) mode -= 4;  // 6 and 7 are 2 and 3
    c.mode = mode;
    c.access = access;
    c.loaded = false;  // counting waits for the new count
    c.pendingReload.reset();
    c.latch.reset();
    c.readHigh = c.latchHigh = c.writeHigh = false;
    if (ch == 0) cancelIrq0();
    return;
  }
  int ch = port - 0x40;
  Channel& c = channels_[ch];
  switch (c.access) {
    case 1: loadCount(ch, value); break;
    case 2: loadCount(ch, static_cast<std::uint32_t>(value) << 8); break;
    default:
      if (!c.writeHigh) {
        c.lowByte = value;
        c.writeHigh = true;
      } else {
        c.writeHigh = false;
        // The channel runs on unchanged until this second byte: A9h then 04h load 04A9h, 1193
        // clocks.
        loadCount(ch, c.lowByte | static_cast<std::uint32_t>(value) << 8);
      }
      break;
  }
}

}  // namespace pc
