// The lead a transmitter's pulse heard on the line input is placed with:
// the longest wait of the last few seconds and a margin, set at a frame's
// first pulse, up at once, down a little a frame, within its bounds.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/host/devices/PulseLead.h"

namespace {

using pc::PulseLead;

constexpr std::int64_t kMs = 1'000'000;
constexpr std::int64_t kFrameNs = 22'500'000;  // a transmitter's frame

// Frames from `from` on, each with one pulse that waited `waitNs`; the
// lead of the last one.
std::int64_t Frames(PulseLead& lead, std::int64_t& host, int frames, std::int64_t waitNs) {
  std::int64_t last = 0;
  for (int i = 0; i < frames; ++i, host += kFrameNs) {
    lead.waited(host, waitNs);
    last = lead.nextFrame(host);
  }
  return last;
}

TEST(PulseLead, FallsFromItsStartAStepAFrameToTheLongestWaitAndTheMargin) {
  PulseLead lead;
  EXPECT_EQ(lead.lead(), PulseLead::kStartNs);
  std::int64_t host = 0, previous = PulseLead::kStartNs;
  for (int frame = 0; frame < 100; ++frame) {
    const std::int64_t now = Frames(lead, host, 1, 10 * kMs);
    EXPECT_LE(previous - now, PulseLead::kDownStepNs) << "frame " << frame;
    EXPECT_GE(now, 10 * kMs + PulseLead::kMarginNs) << "frame " << frame;
    previous = now;
  }
  EXPECT_EQ(previous, 10 * kMs + PulseLead::kMarginNs);
}

TEST(PulseLead, ALongWaitRaisesTheNextFrameAtOnceAndIsForgottenAfterTheWindow) {
  PulseLead lead;
  std::int64_t host = 0;
  Frames(lead, host, 100, 10 * kMs);
  ASSERT_EQ(lead.lead(), 15 * kMs);
  lead.waited(host, 30 * kMs);  // one pulse held up among the others
  EXPECT_EQ(lead.nextFrame(host), 30 * kMs + PulseLead::kMarginNs);
  const std::int64_t heldUp = host;
  host += kFrameNs;
  // Remembered through the window although every wait since was short...
  while (host - heldUp <= PulseLead::kWindowNs) EXPECT_EQ(Frames(lead, host, 1, 10 * kMs), 35 * kMs);
  // ...then the lead comes down again, a step a frame.
  EXPECT_EQ(Frames(lead, host, 1, 10 * kMs), 35 * kMs - PulseLead::kDownStepNs);
  EXPECT_EQ(Frames(lead, host, 100, 10 * kMs), 15 * kMs);
}

TEST(PulseLead, TheLongestOfSeveralWaitsCounts) {
  // Older waits shorter than a newer one can never count again; longer
  // ones do, until their own time is up.
  PulseLead lead;
  lead.waited(0, 20 * kMs);
  lead.waited(1 * kMs, 8 * kMs);
  lead.waited(2 * kMs, 12 * kMs);
  EXPECT_EQ(lead.longestWait(2 * kMs), 20 * kMs);
  EXPECT_EQ(lead.longestWait(PulseLead::kWindowNs + 1 * kMs / 2), 12 * kMs);
  EXPECT_EQ(lead.longestWait(PulseLead::kWindowNs + 3 * kMs), 0);
}

struct BoundCase {
  const char* what;
  std::int64_t waitNs;
  std::int64_t leadNs;
};

TEST(PulseLead, StaysWithinItsBounds) {
  const BoundCase cases[] = {
      {"no wait at all", 0, PulseLead::kMinNs},
      {"a sample placed after the clock (a time base that ran ahead)", -50 * kMs, PulseLead::kMinNs},
      {"a wait just under the least lead's margin", PulseLead::kMinNs - PulseLead::kMarginNs - 1, PulseLead::kMinNs},
      {"a wait of half a second (a stalled host)", 500 * kMs, PulseLead::kMaxNs},
  };
  for (const BoundCase& c : cases) {
    PulseLead lead;
    std::int64_t host = 0;
    EXPECT_EQ(Frames(lead, host, 200, c.waitNs), c.leadNs) << c.what;
  }
}

TEST(PulseLead, AResetForgetsTheWaitsAndStartsAgain) {
  PulseLead lead;
  std::int64_t host = 0;
  lead.waited(host, 90 * kMs);
  ASSERT_EQ(lead.nextFrame(host), 95 * kMs);
  lead.reset();
  EXPECT_EQ(lead.lead(), PulseLead::kStartNs);
  EXPECT_EQ(lead.longestWait(host), 0);
  EXPECT_EQ(Frames(lead, host, 1, 10 * kMs), PulseLead::kStartNs - PulseLead::kDownStepNs);
}

}  // namespace
