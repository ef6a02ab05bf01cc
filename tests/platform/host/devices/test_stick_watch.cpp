// The watch over the game port: a program that fires the one-shots with no
// stick plugged in is said once; the first firing after a stick has been
// plugged in is said once; a port nobody reads says nothing.
#include <gtest/gtest.h>

#include <vector>

#include "platform/host/devices/StickWatch.h"

namespace {

using Change = pc::StickWatch::Change;

// One look at the port: firings since the last look, and a stick there.
struct Look {
  int fires;
  bool present;
  Change says;
};

TEST(StickWatchTest, SaysAMissingStickOnceAndItsArrivalOnce) {
  const struct {
    const char* name;
    std::vector<Look> looks;
  } cases[] = {
      {"nobody reads the port", {{0, false, Change::None}, {0, false, Change::None}, {0, true, Change::None}}},
      {"a stick there from the start", {{1, true, Change::None}, {3, true, Change::None}}},
      {"read without a stick, then many times more",
       {{1, false, Change::Missing}, {5, false, Change::None}, {1, false, Change::None}}},
      {"plugged in: said at the next firing, not before",
       {{1, false, Change::Missing}, {0, true, Change::None}, {1, true, Change::Found}, {1, true, Change::None}}},
      {"unplugged while read, then plugged in again",
       {{1, true, Change::None},
        {1, false, Change::Missing},
        {1, false, Change::None},
        {1, true, Change::Found},
        {1, false, Change::Missing}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pc::StickWatch watch;
    std::uint64_t fires = 0;
    for (std::size_t i = 0; i < c.looks.size(); ++i) {
      fires += static_cast<std::uint64_t>(c.looks[i].fires);
      EXPECT_EQ(watch.update(fires, c.looks[i].present), c.looks[i].says) << "look " << i;
    }
  }
}

TEST(StickWatchTest, TheLinesSayWhatIsMissingAndWhatCame) {
  EXPECT_EQ(pc::StickWatch::MissingLine(), "Joystick: the program reads the game port and none is plugged in");
  EXPECT_EQ(pc::StickWatch::FoundLine("the joystick \"Pad\""), "Joystick: the joystick \"Pad\" plugged in and read");
}

}  // namespace
