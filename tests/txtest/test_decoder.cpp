// The pulse handler: each interval between two pulses, latched from PIT
// channel 0 and offset by adjustvalue, goes to the channel poscount names;
// an interval that decodes above 10000 is a sync gap. Pulses come from the
// parallel port at exact clock times (the count falls by two a clock).
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "platform/dos/Interrupts.h"
#include "platform/dos/Ports.h"
#include "platform/machine/Machine.h"
#include "support/FreshState.h"
#include "txtest/TxtestProgram.h"

namespace {

using pc::Time;

class DecoderTest : public support::MachineTest {
 protected:
  void SetUp() override {
    support::MachineTest::SetUp();
    ResetState();
    pc::setvect(0x0F, newint);
    pc::outp(0x21, static_cast<std::uint8_t>(pc::inp(0x21) & 0x7F));
    pc::outp(0x37A, 0x14);
    at_ = m().now() + 1000;
  }
  void TearDown() override {
    ResetState();
    support::MachineTest::TearDown();
  }
  // One pulse after each interval (in PIT counts, two a clock).
  void feed(const std::vector<int>& counts) {
    for (int c : counts) {
      at_ += static_cast<Time>(c / 2);
      m().lpt.pulse(at_);
    }
    m().advanceTo(at_ + 10);
  }
  // A first pulse and a long gap after it: the next interval is channel 1's.
  void synchronise() { feed({100, 30000}); }
  std::vector<int> decoded() const { return {::values, ::values + 8}; }

  Time at_ = 0;
};

struct Case {
  const char* name;
  int adjust;
  std::vector<int> counts;  // after the sync gap
  std::vector<int> values;
  int poscount;
};

TEST_F(DecoderTest, IntervalsToChannelValues) {
  const Case cases[] = {
      {"centred sticks", -3600, {3600, 3600, 3600, 3600, 3600, 3600, 3600, 3600}, {0, 0, 0, 0, 0, 0, 0, 0}, 0},
      {"channel 2 at the inner box's edge",
       -3600,
       {3600, 4720, 3600, 3600, 3600, 3600, 3600, 3600},
       {0, 1120, 0, 0, 0, 0, 0, 0},
       0},
      {"the ends of the travel", -3600, {2000, 5200, 2480, 4720}, {-1600, 1600, -1120, 1120, 0, 0, 0, 0}, 4},
      {"13600 counts is still a channel", -3600, {3600, 13600}, {0, 10000, 0, 0, 0, 0, 0, 0}, 2},
      {"13602 counts is a sync gap", -3600, {3600, 13602, 3700}, {100, 0, 0, 0, 0, 0, 0, 0}, 1},
      {"offset 0: 10000 counts is a channel", 0, {3600, 10000}, {3600, 10000, 0, 0, 0, 0, 0, 0}, 2},
      {"offset 0: 10002 counts is a sync gap", 0, {3600, 10002, 4000}, {4000, 0, 0, 0, 0, 0, 0, 0}, 1},
      {"offset 0: the usual frame's gap, 4.2 ms and more",
       0,
       {3000, 3002, 10500, 3004},
       {3004, 3002, 0, 0, 0, 0, 0, 0},
       1},
      {"an offset of -3590 reads centred sticks as 10", -3590, {3600, 3600}, {10, 10, 0, 0, 0, 0, 0, 0}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    synchronise();
    adjustvalue = static_cast<std::int16_t>(c.adjust);
    feed(c.counts);
    EXPECT_EQ(decoded(), c.values);
    EXPECT_EQ(poscount, c.poscount);
  }
}

TEST_F(DecoderTest, TheCountsWrapAcrossTheCountersReload) {
  // 40 intervals of 3600 counts sweep the 16-bit count more than twice.
  synchronise();
  std::vector<int> counts(40, 3600);
  counts[37] = 4000;
  feed(counts);
  EXPECT_EQ(decoded(), (std::vector<int>{0, 0, 0, 0, 0, 400, 0, 0}));
}

TEST_F(DecoderTest, WithoutAGapTheChannelsRotateThroughTheEightSlots) {
  // Nine intervals a frame and none of them a sync gap: each frame the
  // ninth lands one slot further on.
  synchronise();
  std::vector<int> frame;
  for (int k = 0; k < 9; ++k) frame.push_back(3600 + 16 * k);
  std::vector<int> slots;
  for (int f = 0; f < 10; ++f) {
    feed(frame);
    int slot = -1;
    for (int i = 0; i < 8; ++i)
      if (values[i] == 128) slot = i;
    slots.push_back(slot);
  }
  for (std::size_t f = 1; f < slots.size(); ++f) EXPECT_EQ(slots[f], (slots[f - 1] + 1) % 8) << "frame " << f;
  EXPECT_EQ(std::set<int>(slots.begin(), slots.end()).size(), 8u);
}

TEST_F(DecoderTest, PulsesOnAMaskedLineAreNotSeen) {
  synchronise();
  const std::vector<int> before = decoded();
  pc::outp(0x37A, 0x04);
  feed({4000, 4000});
  EXPECT_EQ(decoded(), before);
  EXPECT_EQ(poscount, 0);
}

}  // namespace
