// The console: scripted keys come out of getch as the programs expect them,
// waiting moves the virtual clock, and text goes to the cells with colour.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dos/Ports.h"
#include "platform/machine/Machine.h"
#include "platform/services/BiosService.h"
#include "platform/services/Console.h"
#include "support/FreshState.h"

namespace {

// Feeds keys into the machine's keyboard buffer by name and reads back the text page. Rows and
// columns in row() and attr() count from 0, while gotoxy, wherex and wherey count from 1.
class ConsoleTest : public support::MachineTest {
 protected:
  // Needs a known name and room in the buffer; a failed ASSERT ends only this helper, not the test
  // that called it.
  void press(const char* name) {
    auto code = pc::KeyCodeForName(name);
    ASSERT_TRUE(code) << name;
    ASSERT_TRUE(m().console.keyboard.push(*code));
  }
  // A cell is two bytes, the character and then its attribute, with 80 cells to a row. row(1, 29,
  // 10) starts at byte 2 * (80 + 29) = 218.
  std::string row(int r, int from, int n) {
    std::string s;
    for (int c = from; c < from + n; ++c) s += static_cast<char>(m().vga.text(0)[2 * (80 * r + c)]);
    return s;
  }
  int attr(int r, int c) { return m().vga.text(0)[2 * (80 * r + c) + 1]; }
};

struct KeyCase {
  const char* name;
  // The values of successive getch calls for one press.
  std::vector<int> getch;
};

// Keys without a character take two reads, a 0 and then a code. The 0 matters: Up gives 0, 72
// while a capital H gives plain 72.
TEST_F(ConsoleTest, EveryScriptKeyArrivesAsItsGetchCodes) {
  const KeyCase cases[] = {
      {"Esc", {27}},    {"Enter", {13}},   {"Space", {32}},   {"Tab", {9}},       {"Backspace", {8}},
      {"Up", {0, 72}},  {"Down", {0, 80}}, {"Left", {0, 75}}, {"Right", {0, 77}}, {"Home", {0, 71}},
      {"End", {0, 79}}, {"PgUp", {0, 73}}, {"PgDn", {0, 81}}, {"Ins", {0, 82}},   {"Del", {0, 83}},
      {"F1", {0, 59}},  {"F4", {0, 62}},   {"F10", {0, 68}},  {"F11", {0, 133}},  {"F12", {0, 134}},
      {"KP5", {0, 76}}, {"H", {72}},       {"h", {104}},      {"+", {43}},        {",", {44}},
      {"~", {126}},     {"0", {48}},
  };
  for (const KeyCase& k : cases) {
    press(k.name);
    for (int expected : k.getch) {
      // kbhit has to stay true between the 0 and the code that follows, or a program that polls
      // before each read would lose the second half.
      ASSERT_TRUE(pc::kbhit()) << k.name;
      EXPECT_EQ(pc::getch(), expected) << k.name;
    }
    EXPECT_FALSE(pc::kbhit()) << k.name;
  }
}

// Names match exactly, with case: F1 is a key but f1 is not, and the space bar is called Space,
// not a blank.
TEST_F(ConsoleTest, UnknownKeyNamesAreRejected) {
  for (const char* name : {"", "Escape", "F13", "f1", "ab", " ", "\x7f"})
    EXPECT_FALSE(pc::KeyCodeForName(name)) << name;
}

TEST_F(ConsoleTest, GetchWaitsOnTheClockUntilAKeyComes) {
  // 250 ms at about 18.2 ticks a second is 4.55, hence the four whole ticks expected at the end.
  const pc::Time at = pc::ClocksFromMilliseconds(250);
  // The key exists only once the virtual clock reaches this time. getch must move the clock itself
  // while it waits, or it would never return.
  m().clock.schedule(at, [this] { press("Enter"); });
  EXPECT_EQ(pc::getch(), 13);
  EXPECT_GE(m().now(), at);
  EXPECT_LT(m().now(), at + pc::ClocksFromMilliseconds(2));
  // The BIOS ticks went on meanwhile: the timer interrupt got in.
  EXPECT_EQ(m().bios.ticks(), 4u);
}

TEST_F(ConsoleTest, KbhitPollingMovesTheClock) {
  const pc::Time before = m().now();
  for (int i = 0; i < 1000; ++i) ASSERT_FALSE(pc::kbhit());
  // Each poll costs time. A program that loops on kbhit alone would otherwise hold the clock
  // still, and no scheduled key could ever arrive.
  EXPECT_GT(m().now(), before + 1000);
}

TEST_F(ConsoleTest, AFullBufferLosesTheSixteenthKey) {
  for (int i = 0; i < 15; ++i) press("a");
  // Pushed directly, since press() asserts success and here the refusal is what is tested. The
  // fifteen keys already waiting are kept.
  EXPECT_FALSE(m().console.keyboard.push(*pc::KeyCodeForName("b")));
  for (int i = 0; i < 15; ++i) EXPECT_EQ(pc::getch(), 'a');
  EXPECT_FALSE(pc::kbhit());
}

TEST_F(ConsoleTest, ACloseRequestGivesOneEscAfterTheWaitingKeys) {
  press("x");
  pc::RequestClose();
  EXPECT_TRUE(pc::CloseRequested());
  EXPECT_EQ(pc::getch(), 'x');
  ASSERT_TRUE(pc::kbhit());
  EXPECT_EQ(pc::getch(), 27);
  EXPECT_FALSE(pc::kbhit());
  // Reading the Esc uses up the key but not the request, which programs can still ask about.
  EXPECT_TRUE(pc::CloseRequested());
}

TEST_F(ConsoleTest, DelayWaitsItsMilliseconds) {
  const pc::Time before = m().now();
  pc::delay(1000);
  EXPECT_EQ(m().now() - before, pc::ClocksFromMilliseconds(1000));
  // One second holds 18.2 ticks, and only whole ones count.
  EXPECT_EQ(m().bios.ticks(), 18u);
}

TEST_F(ConsoleTest, CprintfWritesInColourAtTheCursor) {
  pc::BiosSetVideoMode(3);
  pc::textbackground(1);
  pc::textcolor(14);
  pc::clrscr();
  // The background goes in the high four bits and the text colour in the low: 1 * 16 + 14 = 0x1E.
  // The last cell is checked to show that the whole page was filled.
  EXPECT_EQ(attr(24, 79), 0x1E) << "clrscr fills with the colours";
  pc::gotoxy(30, 2);
  EXPECT_EQ(pc::cprintf("SKYRIG %d.%d", 1, 3), 10);
  EXPECT_EQ(row(1, 29, 10), "SKYRIG 1.3");
  EXPECT_EQ(attr(1, 29), 0x1E);
  // Ten characters from column 30 leave the cursor at column 40.
  EXPECT_EQ(pc::wherex(), 40);
  EXPECT_EQ(pc::wherey(), 2);
  // A line feed goes down without returning to column 1.
  pc::cputs("a\nb\r\nc");
  // The a lands in column 40 and moves the cursor to 41. The bare line feed keeps that column, so
  // b is at index 40 one row down; the carriage return then takes c to index 0.
  EXPECT_EQ(row(1, 39, 1), "a");
  EXPECT_EQ(row(2, 40, 1), "b");
  EXPECT_EQ(row(3, 0, 1), "c");
  // A long text is printed whole.
  std::string lon(300, 'z');
  // 300 characters are three full rows of 80 and 60 more, so the text wraps through rows 5 to 7
  // and ends within row 8.
  pc::gotoxy(1, 5);
  EXPECT_EQ(pc::cprintf("%s", lon.c_str()), 300);
  for (int r = 4; r < 7; ++r) EXPECT_EQ(row(r, 0, 80), std::string(80, 'z'));
  EXPECT_EQ(row(7, 0, 61), std::string(60, 'z') + " ");
}

TEST_F(ConsoleTest, GotoxyOffTheScreenIsIgnored) {
  pc::gotoxy(10, 10);
  // One bad coordinate cancels the whole move: the valid row 5 is not taken over either.
  pc::gotoxy(0, 5);
  pc::gotoxy(81, 5);
  pc::gotoxy(5, 26);
  EXPECT_EQ(pc::wherex(), 10);
  EXPECT_EQ(pc::wherey(), 10);
}

TEST_F(ConsoleTest, WritingPastTheLastRowScrollsUp) {
  pc::BiosSetVideoMode(3);
  pc::gotoxy(1, 1);
  pc::cputs("top");
  pc::gotoxy(1, 25);
  // The line feed on row 25 moves the page up by one. The text ends on row 24, the first row drops
  // off the top, and the cursor stays on row 25.
  pc::cputs("last\n");
  EXPECT_EQ(row(23, 0, 4), "last");
  EXPECT_EQ(row(0, 0, 3), "   ");
  EXPECT_EQ(pc::wherey(), 25);
}

TEST_F(ConsoleTest, SoundProgramsChannel2AndOpensTheSpeakerGate) {
  pc::sound(440);
  EXPECT_EQ(m().pit.reload(2, m().now()), pc::kPitHz / 440);
  // The low two bits of port 61h are the gate of timer channel 2 and the speaker's data line; both
  // must be set for a tone.
  EXPECT_EQ(pc::inp(0x61) & 3, 3);
  pc::nosound();
  EXPECT_EQ(pc::inp(0x61) & 3, 0);
  // The timer runs at about 1.19 MHz, so 5 Hz would need a count near 238,600. A 16-bit counter
  // goes no higher than 65536, and the count is held there.
  pc::sound(5);  // below the lowest tone: the longest count
  EXPECT_EQ(m().pit.reload(2, m().now()), 65536u);
  pc::sound(0);
  EXPECT_EQ(pc::inp(0x61) & 3, 0);
}

}  // namespace
