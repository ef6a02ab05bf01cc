// The watch over the transmitter's signal: two seconds without a pulse while
// the program listens say so once, pulses coming back say that once; what
// happens while the program does not listen counts for nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/devices/PulseWatch.h"

namespace {

using Change = pc::PulseWatch::Change;

// One look at the port: at `ms`, listening or not, with `pulses` new
// pulses since the last look, the last of them at `lastMs`.
struct Look {
  int ms;
  bool listening;
  int pulses;
  int lastMs;
};

struct Case {
  const char* name;
  std::vector<Look> looks;
  std::vector<Change> says;  // what each look says
};

class PulseWatchTest : public ::testing::TestWithParam<Case> {};

TEST_P(PulseWatchTest, SaysEachChangeOnceAtItsMoment) {
  const Case& c = GetParam();
  pc::PulseWatch watch;
  std::uint64_t pulses = 0;
  pc::Time last = 0;
  ASSERT_EQ(c.looks.size(), c.says.size());
  for (std::size_t i = 0; i < c.looks.size(); ++i) {
    const Look& l = c.looks[i];
    pulses += static_cast<std::uint64_t>(l.pulses);
    if (l.pulses > 0) last = pc::ClocksFromMilliseconds(static_cast<std::uint64_t>(l.lastMs));
    EXPECT_EQ(watch.update(pc::ClocksFromMilliseconds(static_cast<std::uint64_t>(l.ms)), l.listening, pulses, last),
              c.says[i])
        << "look " << i << " at " << l.ms << " ms";
  }
}

constexpr Change N = Change::None, L = Change::Lost, B = Change::Back;

INSTANTIATE_TEST_SUITE_P(
    Timelines, PulseWatchTest,
    ::testing::Values(
        // Listening from 100 ms, never a pulse: lost at 2100 ms, not a
        // moment before, and said once however long it lasts.
        Case{"NeverAPulse",
             {{100, true, 0, 0}, {2099, true, 0, 0}, {2100, true, 0, 0}, {2200, true, 0, 0}, {60000, true, 0, 0}},
             {N, N, L, N, N}},
        // Pulses, then none after 1000 ms: lost at 3000 ms; back with the
        // next pulse, once; then steady.
        Case{"StopAndComeBack",
             {{0, true, 0, 0},
              {500, true, 20, 490},
              {1000, true, 20, 1000},
              {2999, true, 0, 0},
              {3000, true, 0, 0},
              {5000, true, 3, 4990},
              {5100, true, 5, 5095},
              {7000, true, 80, 6995}},
             {N, N, N, N, L, B, N, N}},
        // Lost, back, lost again: each change is said.
        Case{"TwiceLost",
             {{0, true, 0, 0}, {2000, true, 0, 0}, {2500, true, 1, 2500}, {4500, true, 0, 0}, {4600, true, 1, 4600}},
             {N, L, B, L, B}},
        // Not listening: never lost, however long; the silence counts
        // from the moment the program listens, not from the last pulse
        // before, and pulses while it does not listen are no signal.
        Case{"OnlyWhileListening",
             {{0, false, 0, 0},
              {10000, false, 5, 9000},
              {12000, true, 0, 0},
              {13999, true, 0, 0},
              {14000, true, 0, 0},
              {15000, false, 9, 14900},
              {16000, true, 0, 0},
              {20000, true, 0, 0}},
             {N, N, N, N, L, N, N, N}},
        // Lost, the program stops listening and listens again: the
        // pulses' return is said when they come while it listens.
        Case{"BackAfterListeningAgain",
             {{0, true, 0, 0}, {2000, true, 0, 0}, {3000, false, 0, 0}, {4000, true, 2, 3990}, {4100, true, 1, 4100}},
             {N, L, N, N, B}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
