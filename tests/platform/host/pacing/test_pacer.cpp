// The real-time clock: virtual time follows the host, the process sleeps
// while the program runs ahead, and a stall is caught up by at most the cap.
#include <gtest/gtest.h>

#include "platform/host/pacing/RealTimePacer.h"

namespace {

using pc::RealTimePacer;
using pc::Time;

constexpr std::int64_t kMs = 1'000'000;
constexpr Time kVirtualMs = pc::kPitHz / 1000;  // 1193 clocks, truncated

TEST(RealTimePacer, FollowsSleepsAndCaps) {
  struct Case {
    const char* what;
    std::int64_t hostNs;   // host time since start
    Time virt;             // program's virtual time since start
    Time advanceTo;        // expected, since start (tolerance 1 clock)
    std::int64_t sleepMs;  // expected sleep, whole ms (tolerance 0.01 ms)
  };
  const Case cases[] = {
      {"in step", 10 * kMs, pc::kPitHz / 100, pc::kPitHz / 100, 0},
      {"program computed: the clock moves on", 30 * kMs, 10 * kVirtualMs, pc::kPitHz * 3 / 100, 0},
      {"program waits a retrace ahead", 10 * kMs, pc::kPitHz * 24 / 1000, pc::kPitHz * 24 / 1000, 14},
      {"a tiny lead is not worth a sleep", 10 * kMs, pc::kPitHz / 100 + 100, pc::kPitHz / 100 + 100, 0},
      {"a 5 s stall catches up 100 ms only", 5000 * kMs, 0, pc::kPitHz / 10, 0},
  };
  for (const Case& c : cases) {
    RealTimePacer pacer;
    const Time v0 = 123456789;
    const std::int64_t h0 = 987654321;
    pacer.start(h0, v0);
    RealTimePacer::Step s = pacer.step(h0 + c.hostNs, v0 + c.virt);
    EXPECT_NEAR(static_cast<double>(s.advanceTo - v0), static_cast<double>(c.advanceTo), 1.0) << c.what;
    EXPECT_NEAR(static_cast<double>(s.sleepNs) / kMs, static_cast<double>(c.sleepMs), 0.01) << c.what;
  }
}

TEST(RealTimePacer, AfterAStallTimeRunsOnFromTheCap) {
  RealTimePacer pacer;
  pacer.start(0, 0);
  RealTimePacer::Step s = pacer.step(10'000 * kMs, 0);
  ASSERT_EQ(s.advanceTo, pc::kPitHz / 10);
  // 20 ms later in host time the clock is 20 ms further, not 9.9 s.
  s = pacer.step(10'020 * kMs, s.advanceTo);
  EXPECT_NEAR(static_cast<double>(s.advanceTo), static_cast<double>(pc::kPitHz * 12 / 100), 1.0);
  EXPECT_EQ(s.sleepNs, 0);
}

TEST(RealTimePacer, MappingRoundTrips) {
  RealTimePacer pacer;
  pacer.start(5 * kMs, 1000);
  for (std::int64_t host : {5 * kMs, 6 * kMs, 3'600'000 * kMs}) {
    Time v = pacer.virtualAt(host);
    EXPECT_NEAR(static_cast<double>(pacer.hostAt(v)), static_cast<double>(host), 1000.0) << host;
  }
}

TEST(RealTimePacer, TheFrontendsOwnWorkIsPaidFromTheNextWaitsNotCaughtUp) {
  struct Case {
    const char* what;
    std::int64_t owedMs;     // the frontend's own work at host 10 ms, virtual 10 ms
    std::int64_t hostMs;     // then the program calls at this host time
    Time virtMs;             // at this virtual time
    Time advanceToMs;        // expected
    std::int64_t sleepMs;    // expected
    std::int64_t owedAfter;  // ms still owed
  };
  const Case cases[] = {
      {"nothing owed: a lag is caught up", 0, 14, 10, 14, 0, 0},
      {"owed: the clock stands", 4, 14, 10, 10, 0, 4},
      {"a wait pays it back, then sleeps to its end", 4, 14, 20, 20, 6, 0},
      {"a short wait pays back what it can", 4, 14, 12, 12, 0, 2},
      {"the program's own lag beyond the debt is caught up", 4, 20, 10, 16, 0, 4},
      {"no more than the cap is ever owed", 500, 70, 10, 20, 0, 50},
  };
  for (const Case& c : cases) {
    RealTimePacer pacer;
    pacer.start(0, 0);
    ASSERT_EQ(pacer.step(10 * kMs, 10 * kVirtualMs).sleepNs, 0);
    pacer.owe(c.owedMs * kMs);
    const RealTimePacer::Step s = pacer.step(c.hostMs * kMs, c.virtMs * pc::kPitHz / 1000);
    EXPECT_NEAR(static_cast<double>(s.advanceTo) * 1000 / pc::kPitHz, static_cast<double>(c.advanceToMs), 0.01)
        << c.what;
    EXPECT_NEAR(static_cast<double>(s.sleepNs) / kMs, static_cast<double>(c.sleepMs), 0.01) << c.what;
    EXPECT_NEAR(static_cast<double>(pacer.owed()) / kMs, static_cast<double>(c.owedAfter), 0.01) << c.what;
  }
}

}  // namespace
