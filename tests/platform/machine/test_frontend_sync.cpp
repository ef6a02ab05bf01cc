// When the machine hands the frontend its turn: at least once per
// millisecond of virtual time and at the first call after a picture, and
// never while interrupts are disabled, however much of its time a program
// spends in such sections.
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

// After a picture the window's frontend may hold the program past the
// retrace; the clock's catch-up and the input timed meanwhile must come at
// its first call, before it reads its input, not a millisecond on.
TEST_F(FrontendSyncTest, AtTheFirstCallAfterAPicture) {
  pc::Machine& m = pc::Machine::get();
  m.spend(pc::kSyncInterval);
  const int synced = frontend.calls;
  m.spend(1);
  EXPECT_EQ(frontend.calls, synced) << "a call within the millisecond";
  m.display.presentFrame();
  const int atPicture = frontend.calls;
  m.spend(1);
  EXPECT_EQ(frontend.calls, atPicture + 1) << "the first call after the picture";
  m.spend(1);
  EXPECT_EQ(frontend.calls, atPicture + 1) << "the second one";
}

}  // namespace
