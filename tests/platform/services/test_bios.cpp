// The BIOS services: mode set, cursor and write character with attribute
// in text mode and mode 13h, and the time-of-day ticks counted from IRQ 0.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/machine/Machine.h"
#include "platform/services/BiosService.h"
#include "platform/services/Font.h"
#include "support/FreshState.h"

namespace {

using BiosTest = support::MachineTest;

TEST_F(BiosTest, WriteCharInMode13hDrawsTheGlyphInItsCell) {
  pc::BiosSetVideoMode(0x13);
  ASSERT_EQ(pc::BiosGetVideoMode(), 0x13);
  std::uint8_t* screen = m().vga.graphics();
  std::memset(screen, 99, pc::Vga::kGraphicsBytes);
  // Column 5, row 1 counted from 1: the BIOS cursor at row 0, column 4.
  pc::BiosSetCursor(0, 0, 4);
  pc::BiosWriteCharAttr('A', 0, 66, 1);
  for (int y = 0; y < 10; ++y) {
    for (int x = 30; x < 42; ++x) {
      int expected = 99;
      if (y < 8 && x >= 32 && x < 40) expected = (pc::kFont8x8['A'][y] & (0x80 >> (x - 32))) ? 66 : 0;
      ASSERT_EQ(screen[320 * y + x], expected) << "x " << x << " y " << y;
    }
  }
  // The glyph is not empty, and the cursor did not move.
  int lit = 0;
  for (int y = 0; y < 8; ++y)
    for (int x = 32; x < 40; ++x) lit += screen[320 * y + x] == 66;
  EXPECT_GT(lit, 10);
  int row = -1, column = -1;
  pc::BiosGetCursor(0, &row, &column);
  EXPECT_EQ(row, 0);
  EXPECT_EQ(column, 4);
}

TEST_F(BiosTest, WriteCharInMode13hUsesAllEightBitsOfTheColour) {
  pc::BiosSetVideoMode(0x13);
  pc::BiosSetCursor(0, 2, 0);
  pc::BiosWriteCharAttr(0xDB, 0, 0xC8, 1);  // full block
  EXPECT_EQ(m().vga.graphics()[320 * 16], 0xC8);
  EXPECT_EQ(m().vga.graphics()[320 * 23 + 7], 0xC8);
}

TEST_F(BiosTest, WriteCharInTextModeFillsCellsAndStopsAtTheRowEnd) {
  pc::BiosSetVideoMode(3);
  pc::BiosSetCursor(0, 3, 77);
  pc::BiosWriteCharAttr('x', 0, 0x1E, 5);
  const std::uint8_t* cells = m().vga.text(0);
  for (int c = 77; c < 80; ++c) {
    EXPECT_EQ(cells[2 * (80 * 3 + c)], 'x');
    EXPECT_EQ(cells[2 * (80 * 3 + c) + 1], 0x1E);
  }
  EXPECT_EQ(cells[2 * (80 * 4)], ' ') << "count ran on into the next row";
}

TEST_F(BiosTest, OffScreenCursorDrawsNothing) {
  pc::BiosSetVideoMode(0x13);
  std::vector<std::uint8_t> before(m().vga.graphics(), m().vga.graphics() + pc::Vga::kGraphicsBytes);
  const int places[][2] = {{25, 0}, {-1, 0}, {0, 40}, {0, -3}, {1000, 1000}};
  for (auto& p : places) {
    pc::BiosSetCursor(0, p[0], p[1]);
    pc::BiosWriteCharAttr('W', 0, 15, 3);
  }
  EXPECT_TRUE(std::equal(before.begin(), before.end(), m().vga.graphics()));
}

TEST_F(BiosTest, ModeSetClearsAndHomesTheCursorAndAnUnknownModeChangesNothing) {
  pc::BiosSetVideoMode(0x13);
  m().vga.graphics()[100] = 7;
  pc::BiosSetCursor(0, 5, 6);
  pc::BiosSetVideoMode(0x13);
  EXPECT_EQ(m().vga.graphics()[100], 0);
  EXPECT_EQ(m().bios.cursorRow(0), 0);
  pc::BiosSetVideoMode(0x42);
  EXPECT_EQ(pc::BiosGetVideoMode(), 0x13);
}

TEST_F(BiosTest, TicksCountAt18Point2PerSecondFromThePit) {
  ASSERT_NE(pc::getvect(0x08), nullptr);
  EXPECT_EQ(pc::BiosTicks(), 0u);
  m().advanceTo(pc::kPitHz);  // one second
  EXPECT_EQ(pc::BiosTicks(), 18u);
  m().advanceTo(10 * pc::kPitHz);
  EXPECT_EQ(pc::BiosTicks(), 182u);
  // Each tick ended its interrupt: nothing is left in service.
  EXPECT_EQ(m().pic.isr(), 0);
  // The tick falls on the PIT's reload: 65536 input clocks.
  pc::Machine::reset();
  m().advanceTo(65535);
  EXPECT_EQ(m().bios.ticks(), 0u);
  m().advanceTo(65536);
  EXPECT_EQ(m().bios.ticks(), 1u);
}

TEST_F(BiosTest, TicksWrapAtMidnight) {
  m().bios.setTicks(pc::Bios::kTicksPerDay - 1);
  m().advanceTo(65536);
  EXPECT_EQ(m().bios.ticks(), 0u);
  EXPECT_TRUE(m().bios.takeMidnight());
  EXPECT_FALSE(m().bios.takeMidnight());
}

}  // namespace
