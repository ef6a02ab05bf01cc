// Hardware interrupts as a program meets them: timestamped requests
// delivered at the next platform call with interrupts enabled, masks and
// the in-service register of the PIC, and the clock set back to the
// request's moment while the handler runs.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/dos/Interrupts.h"
#include "platform/dos/Ports.h"
#include "platform/machine/Machine.h"
#include "support/FreshState.h"

namespace {

using pc::Machine;
using pc::Time;

struct Delivery {
  int irq;
  Time at;
  std::uint16_t latched;
};
std::vector<Delivery> g_log;
bool g_sendEoi = true;

std::uint16_t LatchChannel0() {
  pc::outp(0x43, 0x00);
  std::uint8_t lo = pc::inp(0x40);
  std::uint8_t hi = pc::inp(0x40);
  return static_cast<std::uint16_t>(lo | hi << 8);
}

template <int Irq>
void Handler() {
  Time at = Machine::get().now();
  std::uint16_t k = LatchChannel0();
  g_log.push_back({Irq, at, k});
  if (g_sendEoi) pc::outp(0x20, 0x20);
}

class InterruptTest : public support::MachineTest {
 protected:
  void SetUp() override {
    support::MachineTest::SetUp();
    g_log.clear();
    g_sendEoi = true;
    pc::setvect(0x08, Handler<0>);
    pc::setvect(0x0F, Handler<7>);
  }
  void openIrq7() {
    pc::outp(0x21, pc::inp(0x21) & 0x7F);
    pc::outp(0x37A, 0x14);
  }
};

TEST_F(InterruptTest, LateIrq7StillLatchesTheCountOfItsOwnMoment) {
  openIrq7();
  pc::disable();
  Time pulseAt = m().now() + 500;
  m().lpt.pulse(pulseAt);
  m().advanceTo(pulseAt + 20000);  // a long section with interrupts off
  EXPECT_TRUE(g_log.empty());
  Time resume = m().now();
  pc::enable();
  ASSERT_EQ(g_log.size(), 1u);
  EXPECT_EQ(g_log[0].irq, 7);
  EXPECT_EQ(g_log[0].at, pulseAt);
  // The latch command is written one port access after the handler starts.
  EXPECT_EQ(g_log[0].latched, m().pit.count(0, pulseAt + pc::kPortAccessCost));
  // The program resumes where it was, plus what the handler spent.
  EXPECT_GE(m().now(), resume);
  EXPECT_LT(m().now(), resume + 20);
}

// A real-time frontend whose host clock runs ahead: each synchronisation
// moves the virtual clock on to catch up.
class HostAheadFrontend : public pc::Frontend {
 public:
  bool realTime() const override { return true; }
  void synchronise(Machine& machine) override { machine.advanceTo(machine.now() + 3000); }
};

TEST_F(InterruptTest, HostCatchUpWaitsUntilTheHandlerHasLatched) {
  // However late the pulse is delivered and however far the host has run
  // ahead, the handler's latch reads the count of the pulse's moment: the
  // frontend does not move the clock while a handler runs set back in time.
  HostAheadFrontend host;
  m().setFrontend(&host);
  openIrq7();
  for (Time late : {Time{100}, Time{20000}}) {
    g_log.clear();
    pc::disable();
    Time pulseAt = m().now() + 500;
    m().lpt.pulse(pulseAt);
    m().advanceTo(pulseAt + late);
    pc::enable();
    ASSERT_EQ(g_log.size(), 1u) << late;
    EXPECT_EQ(g_log[0].at, pulseAt) << late;
    EXPECT_EQ(g_log[0].latched, m().pit.count(0, pulseAt + pc::kPortAccessCost)) << late;
  }
  m().setFrontend(nullptr);
}

TEST_F(InterruptTest, PulseInThePastIsRaisedWithItsTimestamp) {
  openIrq7();
  m().spend(10000);
  Time past = m().now() - 4000;
  m().lpt.pulse(past);
  EXPECT_TRUE(g_log.empty());  // the handler waits for the next platform call
  m().spend(1);
  ASSERT_EQ(g_log.size(), 1u);
  EXPECT_EQ(g_log[0].at, past);
  EXPECT_EQ(g_log[0].latched, m().pit.count(0, past + pc::kPortAccessCost));
}

TEST_F(InterruptTest, MaskedIrqIsHeldInTheRequestRegisterUntilUnmasked) {
  pc::outp(0x37A, 0x14);  // the port's interrupt on, but IRQ 7 masked as at power-on
  Time pulseAt = m().now() + 100;
  m().lpt.pulse(pulseAt);
  m().spend(1000);
  EXPECT_TRUE(g_log.empty());
  EXPECT_EQ(m().pic.irr() & 0x80, 0x80);
  pc::outp(0x21, pc::inp(0x21) & 0x7F);
  ASSERT_EQ(g_log.size(), 1u);
  EXPECT_EQ(g_log[0].at, pulseAt);
}

TEST_F(InterruptTest, MaskedTimerTicksAreNotDelivered) {
  pc::outp(0x21, 0xFF);
  m().advanceTo(10 * 65536);
  EXPECT_TRUE(g_log.empty());
}

TEST_F(InterruptTest, PortInterruptOffRaisesNothing) {
  pc::outp(0x21, pc::inp(0x21) & 0x7F);
  pc::outp(0x37A, 0x04);
  m().lpt.pulse(m().now() + 10);
  m().spend(100);
  pc::outp(0x37A, 0x14);
  m().spend(100);
  EXPECT_TRUE(g_log.empty());
  EXPECT_EQ(m().pic.irr() & 0x80, 0);
}

TEST_F(InterruptTest, DisableHoldsTicksBackUntilEnable) {
  pc::disable();
  m().advanceTo(3 * 65536 + 100);
  EXPECT_TRUE(g_log.empty());
  pc::enable();
  // The 8259 keeps one request per line: the first tick, with its moment.
  ASSERT_EQ(g_log.size(), 1u);
  EXPECT_EQ(g_log[0].irq, 0);
  EXPECT_EQ(g_log[0].at, Time{65536});
  m().advanceTo(4 * 65536 + 1);
  EXPECT_EQ(g_log.size(), 2u);
}

TEST_F(InterruptTest, LineInServiceWaitsForTheEndOfInterrupt) {
  g_sendEoi = false;
  m().advanceTo(2 * 65536 + 10);
  ASSERT_EQ(g_log.size(), 1u);
  EXPECT_EQ(m().pic.isr(), 0x01);
  EXPECT_EQ(m().pic.irr() & 0x01, 0x01);  // the second tick waits
  g_sendEoi = true;
  pc::outp(0x20, 0x20);
  ASSERT_EQ(g_log.size(), 2u);
  EXPECT_EQ(g_log[1].at, Time{2 * 65536});
}

TEST_F(InterruptTest, TimerInServiceHoldsTheLowerPriorityPulse) {
  openIrq7();
  g_sendEoi = false;
  m().lpt.pulse(65536 + 50);
  m().advanceTo(65536 + 1000);
  ASSERT_EQ(g_log.size(), 1u);
  EXPECT_EQ(g_log[0].irq, 0);
  g_sendEoi = true;
  pc::outp(0x20, 0x20);  // end of the tick: the pulse gets in
  ASSERT_EQ(g_log.size(), 2u);
  EXPECT_EQ(g_log[1].irq, 7);
  EXPECT_EQ(g_log[1].at, Time{65536 + 50});
}

TEST_F(InterruptTest, SimultaneousRequestsGoInPriorityOrder) {
  openIrq7();
  pc::disable();
  m().lpt.pulse(1000);
  m().advanceTo(65536 + 10);
  pc::enable();
  ASSERT_EQ(g_log.size(), 2u);
  EXPECT_EQ(g_log[0].irq, 0);
  EXPECT_EQ(g_log[1].irq, 7);
  EXPECT_EQ(g_log[1].at, Time{1000});
}

TEST_F(InterruptTest, PicReadsMaskAndSelectedRegister) {
  EXPECT_EQ(pc::inp(0x21), 0xF8);
  pc::outp(0x21, 0x7C);
  EXPECT_EQ(pc::inp(0x21), 0x7C);
  g_sendEoi = false;
  m().advanceTo(65536 + 5);
  pc::outp(0x20, 0x0B);  // read the in-service register
  EXPECT_EQ(pc::inp(0x20), 0x01);
  pc::outp(0x20, 0x0A);  // and the request register
  EXPECT_EQ(pc::inp(0x20), 0x00);
  pc::outp(0x20, 0x60);  // specific end of interrupt for line 0
  EXPECT_EQ(m().pic.isr(), 0);
}

}  // namespace
