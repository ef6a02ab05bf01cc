// Where a transmitter's pulse heard on the line input is handed to the
// port: the channel intervals as the sound card took them, and a host that
// holds the program up never puts one channel's value into another's
// slot. The program's thread is simulated: it takes the pulses found
// every millisecond, with its clock on the host's, and a stall holds it
// up for a while once.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iterator>
#include <optional>
#include <vector>

#include "platform/host/devices/PulsePlacer.h"
#include "platform/host/pacing/RealTimePacer.h"
#include "support/LineIn.h"

namespace {

using pc::PulsePlacer;
using pc::Time;

constexpr double kRate = support::kLineInRate;
constexpr std::int64_t kMs = 1'000'000;
// Aileron right, elevator down, throttle idle, the rest centred.
constexpr int kIntervalsUs[] = {2000, 1000, 2000, 1500, 1500, 1500, 1500, 1500};
constexpr int kChannels = 8;
// The receiver here takes any interval longer than this for the sync gap
// (one that counts the time in 16 bits cannot tell an interval of about
// 15 ms and more from a channel's).
constexpr double kSyncUs = 5700;

// The sample positions of every pulse in `seconds` of signal.
std::vector<double> Pulses(double seconds) {
  std::vector<double> positions =
      support::TrainerPulseTimes(seconds, {std::begin(kIntervalsUs), std::end(kIntervalsUs)});
  for (double& t : positions) t *= kRate;
  return positions;
}

struct Stall {
  std::int64_t atNs;      // the program's thread is held up from here...
  std::int64_t lengthNs;  // ...this long
};

// The pulses handed to the port over `seconds`: the program's thread takes
// what the capture buffer holds (its samples arrive 3 ms after they were
// taken) every millisecond, apart from the stall.
std::vector<Time> Handed(double seconds, const Stall& stall) {
  pc::RealTimePacer pacer;
  pacer.start(0, 0);
  PulsePlacer placer;
  placer.freshStream(kRate);
  const std::vector<double> pulses = Pulses(seconds);
  std::vector<Time> handed;
  std::size_t next = 0;
  for (std::int64_t host = 0; host < static_cast<std::int64_t>(seconds * 1e9); host += kMs) {
    if (host >= stall.atNs && host < stall.atNs + stall.lengthNs) continue;
    const Time now = pacer.virtualAt(host);
    for (; next < pulses.size() && pulses[next] / kRate * 1e9 + 3 * kMs <= host; ++next) {
      const std::optional<Time> at = placer.place(pulses[next], 0, now, pacer);
      if (!at) continue;
      EXPECT_GT(*at, now) << "a pulse handed over behind the clock";
      if (!handed.empty()) {
        EXPECT_GT(*at, handed.back()) << "pulses out of order";
      }
      handed.push_back(*at);
    }
  }
  return handed;
}

double Us(Time clocks) { return static_cast<double>(clocks) * 1e6 / static_cast<double>(pc::kPitHz); }

// What a receiver makes of the pulses: after each sync gap, one interval a
// channel. Every channel it fills must get the value sent for it; counts
// the frames that came whole.
int WholeFramesDecoded(const std::vector<Time>& handed, const char* what) {
  int channel = -1, whole = 0;
  for (std::size_t i = 1; i < handed.size(); ++i) {
    const double us = Us(handed[i] - handed[i - 1]);
    if (us > kSyncUs) {
      channel = 0;
      continue;
    }
    if (channel < 0) continue;  // before the first gap
    EXPECT_LT(channel, kChannels) << what << ": a ninth interval before the gap, at pulse " << i;
    if (channel >= kChannels) return whole;
    EXPECT_NEAR(us, kIntervalsUs[channel], 11) << what << ": channel " << channel + 1 << " at pulse " << i;
    if (++channel == kChannels) ++whole;
  }
  return whole;
}

struct StallCase {
  const char* what;
  Stall stall;
};

TEST(PulsePlacer, AHeldUpProgramNeverGetsAChannelsValueInAnothersSlot) {
  // Two seconds in, the lead has come down to the capture's wait and its
  // margin (about 9 ms). A frame starts at 5 ms + 89 * 22.5 ms = 2007.5 ms;
  // by 2014 ms its first three pulses are handed over, the rest follow
  // until 2020 ms, and its sync gap lasts to 2030 ms.
  const StallCase cases[] = {
      {"never held up", {0, 0}},
      {"held up a little past the lead in the middle of a frame", {2014 * kMs, 9 * kMs}},
      {"held up for 12 ms in the middle of a frame", {2014 * kMs, 12 * kMs}},
      {"held up for 30 ms in the middle of a frame", {2014 * kMs, 30 * kMs}},
      {"held up for 90 ms in the middle of a frame", {2014 * kMs, 90 * kMs}},
      {"held up for 30 ms in the sync gap", {2024 * kMs, 30 * kMs}},
  };
  for (const StallCase& c : cases) {
    const std::vector<Time> handed = Handed(3.0, c.stall);
    // 133 frames were sent; one may be cut short by the stall, and a few
    // more are lost while the program is held up.
    EXPECT_GE(WholeFramesDecoded(handed, c.what), 125) << c.what;
  }
}

TEST(PulsePlacer, ALatePulseInsideAFrameMovesALittleOrIsLeftOutWithTheRestOfTheFrame) {
  pc::RealTimePacer pacer;
  pacer.start(0, 0);
  const std::vector<double> pulses = Pulses(0.06);
  // Frame 1's first pulse handed over on time (a new stream's lead is
  // 40 ms), then each later one found with the clock just past it.
  struct Case {
    const char* what;
    double lateUs;
    bool kept;
  };
  const Case cases[] = {
      {"a few microseconds late", 5, true},
      {"late by more than the interval may stretch", 50, false},
      {"late by a whole sync gap", 12000, false},
  };
  for (const Case& c : cases) {
    PulsePlacer placer;
    placer.freshStream(kRate);
    const std::optional<Time> first = placer.place(pulses[0], 0, 0, pacer);
    ASSERT_TRUE(first) << c.what;
    const Time due = *first + static_cast<Time>(kIntervalsUs[0] * 1e-6 * pc::kPitHz);
    const Time now = due + static_cast<Time>(c.lateUs * 1e-6 * pc::kPitHz);
    const std::optional<Time> second = placer.place(pulses[1], 0, now, pacer);
    ASSERT_EQ(second.has_value(), c.kept) << c.what;
    if (c.kept) {
      EXPECT_EQ(*second, now + 1) << c.what;
      // The rest of the frame moved with it.
      const std::optional<Time> third = placer.place(pulses[2], 0, now, pacer);
      ASSERT_TRUE(third) << c.what;
      EXPECT_NEAR(Us(*third - *second), kIntervalsUs[1], 1) << c.what;
      continue;
    }
    // Left out to the end of the frame; the next frame comes whole.
    for (int i = 2; i <= kChannels; ++i)
      EXPECT_FALSE(placer.place(pulses[i], 0, now, pacer)) << c.what << ", pulse " << i;
    std::vector<Time> next;
    for (int i = kChannels + 1; i <= 2 * kChannels + 1; ++i) {
      const std::optional<Time> at = placer.place(pulses[i], 0, now, pacer);
      ASSERT_TRUE(at) << c.what << ", pulse " << i;
      next.push_back(*at);
    }
    EXPECT_GT(Us(next.front() - *first), kSyncUs) << c.what;
    for (int ch = 0; ch < kChannels; ++ch)
      EXPECT_NEAR(Us(next[ch + 1] - next[ch]), kIntervalsUs[ch], 1) << c.what << ", channel " << ch + 1;
  }
}

}  // namespace
