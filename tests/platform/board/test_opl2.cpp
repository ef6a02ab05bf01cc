// The OPL2's timers and status byte: the detection sequence of the FM
// driver must read 00h and then C0h under the mask E0h, as on a real chip.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/dos/Ports.h"
#include "platform/machine/Machine.h"
#include "support/FreshState.h"

namespace {

using pc::Machine;
using pc::Time;

// The driver's register write: index, 7 status reads, data, 35 reads.
void WriteRegister(int reg, int value) {
  pc::outp(0x388, static_cast<std::uint8_t>(reg));
  for (int i = 0; i < 7; ++i) pc::inp(0x388);
  pc::outp(0x389, static_cast<std::uint8_t>(value));
  for (int i = 0; i < 35; ++i) pc::inp(0x389);
}

using Opl2Test = support::MachineTest;

TEST_F(Opl2Test, DetectionSequenceFindsTheChip) {
  WriteRegister(0x01, 0x00);
  WriteRegister(0x04, 0x60);
  WriteRegister(0x04, 0x80);
  std::uint8_t s1 = pc::inp(0x388);
  WriteRegister(0x02, 0xFF);
  WriteRegister(0x04, 0x21);
  for (int i = 0; i < 144; ++i) pc::inp(0x388);
  std::uint8_t s2 = pc::inp(0x388);
  WriteRegister(0x04, 0x60);
  WriteRegister(0x04, 0x80);
  EXPECT_EQ(s1 & 0xE0, 0x00);
  EXPECT_EQ(s2 & 0xE0, 0xC0);
  EXPECT_EQ(pc::inp(0x388) & 0xE0, 0x00);  // flags reset at the end
}

struct TimerCase {
  const char* name;
  int countRegister;  // 02h or 03h
  int count;
  int control;         // register 04h
  double stepUs;       // 80 or 320
  std::uint8_t flags;  // status under E0h once it has run out
};

class OplTimerTest : public Opl2Test, public ::testing::WithParamInterface<TimerCase> {};

TEST_P(OplTimerTest, FlagIsSetExactlyWhenTheTimerRunsOut) {
  const TimerCase& c = GetParam();
  WriteRegister(c.countRegister, c.count);
  pc::outp(0x388, 0x04);
  pc::outp(0x389, static_cast<std::uint8_t>(c.control));
  Time started = m().now();
  Time runOut = started + (256 - c.count) * pc::ClocksFromMicroseconds(static_cast<std::uint64_t>(c.stepUs));
  EXPECT_EQ(m().opl2.status(runOut - 1) & 0xE0, 0x00) << c.name;
  EXPECT_EQ(m().opl2.status(runOut) & 0xE0, c.flags) << c.name;
  // A flag stays until the reset bit clears it, and the timer runs on.
  m().advanceTo(runOut + 10);
  WriteRegister(0x04, 0x80);
  EXPECT_EQ(pc::inp(0x388) & 0xE0, 0x00);
  if (c.flags) {
    Time period = runOut - started;
    EXPECT_EQ(m().opl2.status(runOut + period) & 0xE0, c.flags) << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Timers, OplTimerTest,
                         ::testing::Values(TimerCase{"timer 1, one step", 0x02, 0xFF, 0x21, 80, 0xC0},
                                           TimerCase{"timer 1, 56 steps", 0x02, 200, 0x01, 80, 0xC0},
                                           TimerCase{"timer 2, one step", 0x03, 0xFF, 0x42, 320, 0xA0},
                                           TimerCase{"timer 2, 16 steps", 0x03, 240, 0x02, 320, 0xA0},
                                           TimerCase{"timer 1 masked", 0x02, 0xFF, 0x41, 80, 0x00},
                                           TimerCase{"timer 2 masked", 0x03, 0xFF, 0x22, 320, 0x00}),
                         [](const auto& info) { return std::to_string(info.index); });

TEST_F(Opl2Test, BothTimersSetBothFlags) {
  WriteRegister(0x02, 0xFF);
  WriteRegister(0x03, 0xFF);
  WriteRegister(0x04, 0x03);
  m().spend(pc::ClocksFromMicroseconds(400));
  EXPECT_EQ(pc::inp(0x388) & 0xE0, 0xE0);
}

TEST_F(Opl2Test, StoppedTimerSetsNoFlag) {
  WriteRegister(0x02, 0x00);
  WriteRegister(0x04, 0x01);
  WriteRegister(0x04, 0x00);  // stopped long before its 20 ms
  m().spend(pc::ClocksFromMilliseconds(50));
  EXPECT_EQ(pc::inp(0x388) & 0xE0, 0x00);
}

TEST_F(Opl2Test, RegisterFileKeepsWritesButNotTheFlagReset) {
  WriteRegister(0xA0, 0x41);
  WriteRegister(0x04, 0x60);
  WriteRegister(0x04, 0x80);
  EXPECT_EQ(m().opl2.registerValue(0xA0), 0x41);
  EXPECT_EQ(m().opl2.registerValue(0x04), 0x60);
  EXPECT_EQ(pc::inp(0x389), 0xFF);
}

}  // namespace
