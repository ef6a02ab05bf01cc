// Typematic repeat of a held key: the first repeat after 500 ms, then about
// 10.9 a second, only for the key pressed last, and never after release.
#include <gtest/gtest.h>

#include "platform/frontends/sdl/Typematic.h"

namespace {

using pc::sdl::BiosKey;
using pc::sdl::Typematic;

constexpr BiosKey kUp{0, 72};
constexpr BiosKey kA{'a', 0x1E};

TEST(Typematic, RepeatsAfterTheDelayAtTheRate) {
  struct Case {
    std::int64_t heldUs;
    std::size_t repeats;
  };
  const Case cases[] = {
      {0, 0}, {499999, 0}, {500000, 1}, {500000 + 91742, 1}, {500000 + 91743, 2}, {1500000, 11},
  };
  for (const Case& c : cases) {
    Typematic t;
    t.press(1, kUp, 1000);
    auto due = t.due(1000 + c.heldUs);
    EXPECT_EQ(due.size(), c.repeats) << "held " << c.heldUs << " us";
    for (const BiosKey& k : due) EXPECT_EQ(k, kUp);
  }
}

TEST(Typematic, RepeatsAreNotCountedTwice) {
  Typematic t;
  t.press(1, kUp, 0);
  std::size_t total = 0;
  for (std::int64_t now = 0; now < 1500000; now += 7000) total += t.due(now).size();
  total += t.due(1500000).size();
  EXPECT_EQ(total, 11u);  // at 500 ms and ten periods of 91.7 ms after it
}

TEST(Typematic, OnlyTheLastKeyRepeatsAndReleaseStopsIt) {
  Typematic t;
  t.press(1, kUp, 0);
  t.press(2, kA, 200000);
  auto due = t.due(800000);
  ASSERT_EQ(due.size(), 2u);
  EXPECT_EQ(due[0], kA);
  t.release(1);  // the earlier key: no effect on the repeat
  EXPECT_EQ(t.due(900000).size(), 1u);
  t.release(2);
  EXPECT_TRUE(t.due(5000000).empty());
}

TEST(Typematic, AStallGivesABoundedBurst) {
  Typematic t;
  t.press(1, kUp, 0);
  EXPECT_LE(t.due(3600LL * 1000000).size(), 16u);
  EXPECT_EQ(t.due(3600LL * 1000000 + 91743).size(), 1u);
}

}  // namespace
