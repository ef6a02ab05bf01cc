// The mouse driver of interrupt 33h: presence, reset, motion counters.
#include <gtest/gtest.h>

#include "platform/dos/MouseDriver.h"
#include "platform/machine/Machine.h"
#include "support/FreshState.h"

namespace {

using MouseTest = support::MachineTest;

// A reset answers 0xFFFF and the number of buttons, which a caller may decline by passing null.
// The driver also remembers that it was reset.
TEST_F(MouseTest, AnInstalledDriverAnswersTheReset) {
  ASSERT_NE(pc::getvect(0x33), nullptr);
  EXPECT_FALSE(pc::IsIret(pc::getvect(0x33)));
  EXPECT_FALSE(m().mouse.wasReset());
  int buttons = -1;
  EXPECT_EQ(pc::MouseReset(&buttons), 0xFFFF);
  EXPECT_EQ(buttons, 2);
  EXPECT_TRUE(m().mouse.wasReset());
  EXPECT_EQ(pc::MouseReset(nullptr), 0xFFFF);
}

TEST_F(MouseTest, NoDriverOrAnIretVectorAnswersZero) {
  // The two ways to have no driver are an empty vector and one that points at a bare interrupt
  // return. Both must answer alike, with zeros written over the -1 values.
  for (pc::InterruptHandler vector : {static_cast<pc::InterruptHandler>(nullptr), &pc::IretHandler}) {
    pc::setvect(0x33, vector);
    EXPECT_EQ(pc::IsIret(pc::getvect(0x33)), vector != nullptr);
    int buttons = -1;
    EXPECT_EQ(pc::MouseReset(&buttons), 0);
    EXPECT_EQ(buttons, 0);
    // Movement still comes in from the device side, but without a driver on the vector the program
    // reads none of it.
    m().mouse.move(5, 5);
    int dx = -1, dy = -1;
    pc::MouseMotion(&dx, &dy);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);
  }
  // Installing the driver again puts its handler back on the vector that the loop has overwritten.
  m().mouse.setInstalled(true);
  EXPECT_EQ(pc::MouseReset(nullptr), 0xFFFF);
}

TEST_F(MouseTest, MotionIsCountedSinceTheLastRead) {
  struct Step {
    std::vector<std::pair<int, int>> moves;
    int dx, dy;
  };
  // Moves add up until they are read, and the read sets the counters to zero, so the second step
  // sees none of the first. In the last step 32767 + 1 passes the 16-bit limit and comes out as
  // -32768.
  const Step steps[] = {
      {{{3, -2}, {1, 0}}, 4, -2},
      {{}, 0, 0},
      {{{-400, 7}}, -400, 7},
      {{{32767, 0}, {1, -32768}}, -32768, -32768},  // 16-bit counters wrap
  };
  for (const Step& s : steps) {
    for (auto [x, y] : s.moves) m().mouse.move(x, y);
    int dx = 99, dy = 99;
    pc::MouseMotion(&dx, &dy);
    EXPECT_EQ(dx, s.dx);
    EXPECT_EQ(dy, s.dy);
  }
}

// Movement from before a reset is dropped, so a program starts from zero.
TEST_F(MouseTest, ResetClearsTheCounters) {
  m().mouse.move(10, 10);
  pc::MouseReset(nullptr);
  int dx = 1, dy = 1;
  pc::MouseMotion(&dx, &dy);
  EXPECT_EQ(dx, 0);
  EXPECT_EQ(dy, 0);
}

}  // namespace

TEST_F(MouseTest, ThePointerIsWantedOnlyOnceAProgramReadsTheMotion) {
  // A program that resets the driver at start but flies on the keys never
  // asks for motion: the window leaves the pointer to the desktop.
  EXPECT_FALSE(m().mouse.motionRead());
  pc::MouseReset(nullptr);
  EXPECT_FALSE(m().mouse.motionRead());
  int dx = 0, dy = 0;
  pc::MouseMotion(&dx, &dy);
  EXPECT_TRUE(m().mouse.motionRead());
  // Removing the driver also forgets that the motion was ever read.
  m().mouse.setInstalled(false);
  EXPECT_FALSE(m().mouse.motionRead());
}
