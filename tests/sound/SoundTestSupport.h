#pragma once
// What the sound tests share: a fresh machine with the sound module back at
// its start values, before the test and after it, and the check that the
// OPL2 model holds every register value the driver wrote.
#include <gtest/gtest.h>

#include "platform/machine/Machine.h"
#include "sound/Sound.h"
#include "support/FreshState.h"
#include "support/PortSpy.h"

class SoundTest : public support::MachineTest {
 protected:
  void SetUp() override {
    support::MachineTest::SetUp();
    ResetSound();
  }
  void TearDown() override {
    ResetSound();
    support::MachineTest::TearDown();
  }
};

// Timer control 04h aside, whose reset bit the chip does not keep.
inline void ExpectChipHoldsWhatWasWritten(const support::PortSpy& spy) {
  const pc::Opl2& chip = pc::Machine::get().opl2;
  for (int reg = 0; reg < 256; ++reg) {
    if (reg == 0x04 || !spy.written[reg]) continue;
    EXPECT_EQ(chip.registerValue(reg), spy.registers[reg]) << "register " << reg;
  }
}
