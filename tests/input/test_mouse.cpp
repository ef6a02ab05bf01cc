// The mouse through the virtual PC's driver: the vector check, the reset
// and the motion counters; a mouse that has not looked touches nothing.
#include <gtest/gtest.h>

#include "input/Mouse.h"
#include "platform/dos/Bios.h"
#include "platform/dos/Interrupts.h"
#include "platform/dos/MouseDriver.h"
#include "platform/machine/Machine.h"
#include "support/FreshState.h"

namespace {

// Runs a Mouse against the virtual PC's driver and checks both ends: the fields the object holds
// after Detect, Reset and ReadMotion, and the driver's reset flag and counters. Movement is
// injected on the driver's side, so it reaches the object only through a read.
struct MouseTest : support::MachineTest {
  static pc::Machine& M() { return m(); }
};

TEST_F(MouseTest, ANewMouseTouchesNoMachineUntilItLooks) {
  const pc::Time before = M().now();
  {
    // The inner scope makes the destructor run before the clock and the reset flag are checked.
    Mouse mouse;
    EXPECT_EQ(mouse.Present, 0);
  }
  EXPECT_EQ(M().now(), before);
  EXPECT_FALSE(M().mouse.wasReset());
  Mouse mouse;
  mouse.Detect();
  EXPECT_GT(M().now(), before);
  EXPECT_TRUE(M().mouse.wasReset());
}

TEST_F(MouseTest, ADriverIsResetWhenLookedFor) {
  pc::BiosSetVideoMode(3);
  M().mouse.move(30, 40);
  Mouse mouse;
  mouse.Detect();
  EXPECT_EQ(mouse.Present, 1);
  EXPECT_EQ(mouse.ButtonCount, 2);
  EXPECT_EQ(mouse.VideoMode, 3);
  EXPECT_TRUE(M().mouse.wasReset());
  mouse.ReadMotion();  // the reset cleared the counters
  EXPECT_EQ(mouse.MotionX, 0);
  EXPECT_EQ(mouse.MotionY, 0);
}

TEST_F(MouseTest, NoDriverBehindANullOrIretVector) {
  for (pc::InterruptHandler vector : {static_cast<pc::InterruptHandler>(nullptr), &pc::IretHandler}) {
    // A fresh machine for each vector, so a reset flag cannot carry over from the previous round.
    pc::Machine::reset();
    pc::setvect(0x33, vector);
    Mouse mouse;
    mouse.Detect();
    EXPECT_EQ(mouse.Present, 0);
    EXPECT_EQ(mouse.ButtonCount, 0);
    EXPECT_EQ(mouse.VideoMode, 0);  // Reset never ran
    EXPECT_FALSE(M().mouse.wasReset());
  }
}

TEST_F(MouseTest, AResetWithoutADriverAnswerMeansNoMouse) {
  Mouse mouse;
  mouse.Detect();
  ASSERT_EQ(mouse.Present, 1);
  // The driver goes away after Detect found it, so Reset has to clear fields that were already
  // set.
  M().mouse.setInstalled(false);
  mouse.Reset();
  EXPECT_EQ(mouse.Present, 0);
  EXPECT_EQ(mouse.ButtonCount, 0);
}

TEST_F(MouseTest, MotionIsCountedSinceThePreviousRead) {
  Mouse mouse;
  mouse.Detect();
  // Moves add up with their signs: 12 + 3 = 15 and -4 - 1 = -5; reading them empties the counters.
  M().mouse.move(12, -4);
  M().mouse.move(3, -1);
  mouse.ReadMotion();
  EXPECT_EQ(mouse.MotionX, 15);
  EXPECT_EQ(mouse.MotionY, -5);
  mouse.ReadMotion();
  EXPECT_EQ(mouse.MotionX, 0);
  EXPECT_EQ(mouse.MotionY, 0);
}

TEST_F(MouseTest, TheDestructorResetsTheDriverItLookedFor) {
  for (bool looked : {false, true}) {
    auto* mouse = new Mouse;
    if (looked) mouse->Detect();
    M().mouse.move(5, 5);
    delete mouse;
    // Neither case expects 1, so a call that left these unwritten would fail.
    int dx = 1, dy = 1;
    pc::MouseMotion(&dx, &dy);
    EXPECT_EQ(dx, looked ? 0 : 5) << looked;
    EXPECT_EQ(dy, looked ? 0 : 5) << looked;
  }
}

}  // namespace
