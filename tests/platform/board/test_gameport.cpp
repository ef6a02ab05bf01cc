// The game port as the joystick code samples it: fire the one-shots, then
// count port reads while each axis bit is still 1.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/dos/Ports.h"
#include "platform/machine/Machine.h"
#include "support/FreshState.h"

namespace {

using pc::GamePort;
using pc::Machine;
using pc::Time;

class GamePortTest : public support::MachineTest {
 protected:
  // The sampling loop of the joystick code: reads while `bit` is 1, at most 10000.
  int countReads(std::uint8_t bit) {
    pc::outp(0x201, 0);
    pc::disable();
    int n = 0;
    while (n < 10000 && (pc::inp(0x201) & bit)) ++n;
    pc::enable();
    return n;
  }
};

struct AxisCase {
  double position;
  double microseconds;  // 24.2 + 11 per kOhm of a 0-100 kOhm stick
};

class OneShotTest : public GamePortTest, public ::testing::WithParamInterface<AxisCase> {};

TEST_P(OneShotTest, AxisBitFallsAfterTheStickTime) {
  const AxisCase& c = GetParam();
  for (int axis = 0; axis < 4; ++axis) {
    m().gamePort.setAxisPresent(axis, true);
    m().gamePort.setAxis(axis, c.position);
    double expectedClocks = c.microseconds * static_cast<double>(pc::kPitHz) / 1e6;
    EXPECT_NEAR(static_cast<double>(GamePort::OneShotClocks(c.position)), expectedClocks, 0.51);
    // Each read costs one clock, so the loop counts clocks.
    int reads = countReads(static_cast<std::uint8_t>(1u << axis));
    EXPECT_NEAR(reads * static_cast<double>(pc::kPortAccessCost), expectedClocks, 2.0)
        << "axis " << axis << " at " << c.position;
  }
}

INSTANTIATE_TEST_SUITE_P(Positions, OneShotTest,
                         ::testing::Values(AxisCase{-1.0, 24.2}, AxisCase{-0.5, 299.2}, AxisCase{0.0, 574.2},
                                           AxisCase{0.5, 849.2}, AxisCase{1.0, 1124.2},
                                           // Beyond the ends the stick stops.
                                           AxisCase{-3.0, 24.2}, AxisCase{7.5, 1124.2},
                                           AxisCase{std::numeric_limits<double>::quiet_NaN(), 574.2}));

TEST_F(GamePortTest, AbsentAxisNeverFalls) {
  m().gamePort.setAxisPresent(0, true);
  EXPECT_EQ(countReads(0x02), 10000);  // axis 1 was never connected
  EXPECT_LT(countReads(0x01), 10000);
  m().gamePort.setAxisPresent(0, false);
  EXPECT_EQ(countReads(0x01), 10000);
}

TEST_F(GamePortTest, AxesFallIndependently) {
  for (int axis = 0; axis < 4; ++axis) m().gamePort.setAxisPresent(axis, true);
  m().gamePort.setAxis(0, -1.0);
  m().gamePort.setAxis(1, 1.0);
  m().gamePort.setAxis(2, 0.0);
  m().gamePort.setAxis(3, 0.5);
  pc::outp(0x201, 0);
  Time fired = m().now();
  m().advanceTo(fired + GamePort::OneShotClocks(0.0) + 1);
  EXPECT_EQ(m().gamePort.state(m().now()) & 0x0F, 0x0A);  // axes 1 and 3 still running
}

TEST_F(GamePortTest, BeforeFiringPresentAxesReadZero) {
  m().gamePort.setAxisPresent(2, true);
  EXPECT_EQ(pc::inp(0x201) & 0x0F, 0x0B);
}

TEST_F(GamePortTest, ButtonsReadZeroWhilePressed) {
  EXPECT_EQ(pc::inp(0x201) & 0xF0, 0xF0);
  m().gamePort.setButton(0, true);
  m().gamePort.setButton(3, true);
  EXPECT_EQ(pc::inp(0x201) & 0xF0, 0x60);
  m().gamePort.setButton(0, false);
  EXPECT_EQ(pc::inp(0x201) & 0xF0, 0x70);
  m().gamePort.setButton(9, true);  // no such button: nothing changes
  EXPECT_EQ(pc::inp(0x201) & 0xF0, 0x70);
}

TEST_F(GamePortTest, StickMovedWhileTheOneShotRunsCountsNextTime) {
  m().gamePort.setAxisPresent(0, true);
  m().gamePort.setAxis(0, -1.0);
  pc::outp(0x201, 0);
  m().gamePort.setAxis(0, 1.0);
  m().spend(GamePort::OneShotClocks(-1.0) + 2);
  EXPECT_EQ(pc::inp(0x201) & 0x01, 0);
}

}  // namespace
