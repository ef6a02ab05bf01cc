// When the machine hands the frontend its turn: at least once per
// millisecond of virtual time, and never while interrupts are disabled,
// however much of its time a program spends in such sections.
#include <gtest/gtest.h>

#include "platform/machine/Machine.h"
#include "platform/services/Frontend.h"
#include "support/FreshState.h"

namespace {

struct CountingFrontend : pc::Frontend {
  int calls = 0;
  int callsWithInterruptsOff = 0;
  void synchronise(pc::Machine& m) override {
    ++calls;
    if (!m.interruptsEnabled()) ++callsWithInterruptsOff;
  }
};

struct FrontendSyncTest : support::MachineTest {
  void SetUp() override {
    support::MachineTest::SetUp();
    pc::Machine::get().setFrontend(&frontend);
  }
  CountingFrontend frontend;
};

TEST_F(FrontendSyncTest, EveryMillisecondWithInterruptsOn) {
  pc::Machine& m = pc::Machine::get();
  for (int i = 0; i < 100; ++i) m.spend(pc::kSyncInterval);
  EXPECT_EQ(frontend.calls, 100);
}

// A loop that samples a port with interrupts off for 4 ms and then turns
// them on for a moment, as the joystick's readings do.
TEST_F(FrontendSyncTest, AfterEachSectionWithInterruptsOff) {
  pc::Machine& m = pc::Machine::get();
  for (int i = 0; i < 100; ++i) {
    m.disableInterrupts();
    for (int k = 0; k < 40; ++k) m.spend(pc::kSyncInterval / 10);
    m.enableInterrupts();
    m.spend(1);
  }
  EXPECT_EQ(frontend.callsWithInterruptsOff, 0);
  EXPECT_EQ(frontend.calls, 100);
}

}  // namespace
