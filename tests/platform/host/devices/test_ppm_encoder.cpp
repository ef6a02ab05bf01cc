// Stick positions to PPM channel intervals: the 1.0 .. 2.0 ms range, the
// clamping, and a whole frame with its sync gap inside 22.5 ms.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "platform/host/devices/PpmEncoder.h"

namespace {

using namespace pc;

TEST(PpmEncoder, PositionsToIntervals) {
  struct Case {
    double position;
    int us;
  };
  const Case cases[] = {
      {-1.0, 1000},   {0.0, 1500},  {1.0, 2000}, {0.5, 1750}, {-0.25, 1375},
      {0.0013, 1501}, {-7.0, 1000}, {3.0, 2000}, {NAN, 1500}, {INFINITY, 1500},
  };
  for (const Case& c : cases) EXPECT_EQ(PpmIntervalFor(c.position), c.us) << c.position;
}

TEST(PpmEncoder, AFullFrameFitsWithItsSyncGap) {
  const double extremes[] = {-1.0, 0.0, 1.0, 5.0};
  for (double p : extremes) {
    std::array<double, kPpmChannels> positions;
    positions.fill(p);
    std::vector<int> frame = PpmFrame(positions);
    ASSERT_EQ(frame.size(), static_cast<std::size_t>(kPpmChannels));
    int used = std::accumulate(frame.begin(), frame.end(), 0);
    EXPECT_LE(used + kPpmMinSyncUs, kPpmFrameUs) << p;
    for (int us : frame) {
      EXPECT_GE(us, kPpmMinUs);
      EXPECT_LE(us, kPpmMaxUs);
    }
  }
  // The receiver takes an interval above 5.7 ms as the sync gap and none
  // of the channels.
  EXPECT_GT(kPpmMinSyncUs, 5700);
  EXPECT_LT(kPpmMaxUs, 5700);
}

TEST(PpmEncoder, GamepadAsAModeTwoTransmitter) {
  // Left X, left Y, right X, right Y; SDL's up is negative.
  std::array<double, 4> axes{0.5, -1.0, -0.5, 0.25};
  std::array<bool, 4> buttons{true, false, false, true};
  auto p = PpmPositionsFromGamepad(axes, buttons);
  EXPECT_DOUBLE_EQ(p[0], -0.5);   // aileron: right X
  EXPECT_DOUBLE_EQ(p[1], -0.25);  // elevator: right Y, up positive
  EXPECT_DOUBLE_EQ(p[2], 1.0);    // throttle: left stick pushed up
  EXPECT_DOUBLE_EQ(p[3], 0.5);    // rudder: left X
  EXPECT_DOUBLE_EQ(p[4], 1.0);
  EXPECT_DOUBLE_EQ(p[5], -1.0);
  EXPECT_DOUBLE_EQ(p[7], 1.0);
}

}  // namespace
