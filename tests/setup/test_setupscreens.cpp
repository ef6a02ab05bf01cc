// The setup screens driven by keys: the menu cursor and the choices, the
// channel table's cursor and its fields, the whole dialogue with its save,
// and where everything stands on the text screen in which colours.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "SetupTestSupport.h"
#include "setup/SetupScreen.h"

namespace {

// Text-mode colour numbers. Colours() puts the background in the high four bits: white on blue is
// 15 | (1 << 4) = 0x1F, and the cursor's white on grey is 0x7F.
constexpr int kBlue = 1;
constexpr int kGrey = 7;
constexpr int kYellow = 14;
constexpr int kWhite = 15;

// cursor and cursorAfter are item numbers counted from 1. result is what MenuScreen returns: the
// Value of the chosen item, so Enter on item 3 gives 4, Save Setup 90, and Exit or Back 91. Esc
// gives 91 as well.
struct MenuCase {
  bool joystickTable;
  int cursor;
  std::initializer_list<const char*> keys;
  int cursorAfter;
  int result;
};

TEST_F(SetupTest, MenuKeysMoveTheCursorOverWhatCanBeChosen) {
  const MenuCase cases[] = {
      {false, 1, {"Down", "Esc"}, 2, 91},
      {false, 4, {"Down", "Esc"}, 9, 91},  // over the blank lines and the sound heading
      {false, 9, {"Up", "Esc"}, 4, 91},
      {false, 11, {"Down", "Esc"}, 14, 91},
      {false, 1, {"Up", "Esc"}, 1, 91},      // the first item stays
      {false, 15, {"Down", "Esc"}, 15, 91},  // the last item stays
      {false, 1, {"P", "P", "Esc"}, 3, 91},  // P is Down by its code
      {false, 3, {"H", "Esc"}, 2, 91},       // H is Up
      {false, 2, {"x", "Left", "Right", "Space", "Esc"}, 2, 91},
      {false, 1, {"Down", "Down", "Enter"}, 3, 4},
      {false, 14, {"Enter"}, 14, 90},
      {false, 14, {"Down", "Enter"}, 15, 91},
      {true, 1, {"Down", "Down", "Down", "Esc"}, 6, 91},
      {true, 6, {"Down", "Esc"}, 6, 91},
      {true, 6, {"Up", "Enter"}, 3, 4},
      {true, 1, {"Up", "Esc"}, 1, 91},
      {true, 6, {"Enter"}, 6, 91},
  };
  for (const MenuCase& c : cases) {
    // An Enter in one case changes the items' State, so each case starts from the defaults again.
    setupConfig = DefaultSetup();
    Press(c.keys);
    int cursor = c.cursor;
    MenuItem* table = c.joystickTable ? setupConfig.JoystickTable : setupConfig.MainTable;
    // The cursor is passed by reference and keeps its last place. Should the keys run out, the
    // closing window supplies an Esc, so a menu that fails to leave on Enter ends with 91 instead
    // of hanging.
    EXPECT_EQ(MenuScreen(table, cursor), c.result) << "from " << c.cursor << " with " << c.keys.size() << " keys";
    EXPECT_EQ(cursor, c.cursorAfter) << "from " << c.cursor << " with " << c.keys.size() << " keys";
    // An unread key would mean that the menu returned too early.
    EXPECT_TRUE(pc::Machine::get().console.keyboard.empty());
  }
}

TEST_F(SetupTest, ChoosingAnItemOfAGroupClearsTheOthers) {
  struct Case {
    int item;
    std::uint16_t mode;
    std::uint16_t sound;
  };
  // The start is keyboard 0x01 with joystick 0x02, together 0x03. Item 3 replaces both by 0x04,
  // while item 10 changes the sound to 0x40 and leaves the modes at 0x03. Items 14 and 15 are
  // commands and change neither group.
  const Case cases[] = {{3, 0x04, 0x10},  {4, 0x08, 0x10}, {1, 0x01, 0x10},  {10, 0x03, 0x40},
                        {11, 0x03, 0x20}, {9, 0x03, 0x10}, {14, 0x03, 0x10}, {15, 0x03, 0x10}};
  for (const Case& c : cases) {
    setupConfig = DefaultSetup();
    setupConfig.MainTable[2].State = 1;  // a second mode, cleared by any choice of its group
    Press({"Enter"});
    int cursor = c.item;
    MenuScreen(setupConfig.MainTable, cursor);
    EXPECT_EQ(ControlMode(), c.mode) << "item " << c.item;
    EXPECT_EQ(SoundChoice(), c.sound) << "item " << c.item;
    // Save Setup is carried out, not selected, so choosing it must leave no mark in its State.
    EXPECT_EQ(setupConfig.MainTable[14].State, 0);
  }
}

TEST_F(SetupTest, AJoystickOptionIsSwitchedOnAndOffAndMarkedWhileOn) {
  int cursor = 2;  // "Stick 2 - Throttle", row 7
  Press({"Enter"});
  EXPECT_EQ(MenuScreen(setupConfig.JoystickTable, cursor), 2);
  // The default 0x80 with the option's own 0x02 added.
  EXPECT_EQ(JoystickOptions(), 0x82);
  Press({"Esc"});
  // Enter made the menu return, so it is opened once more, with Esc to leave it, to look at the
  // mark in its new state.
  MenuScreen(setupConfig.JoystickTable, cursor);
  // Item n stands in row n + 5, its mark in column 28, two to the left of the text.
  EXPECT_EQ(Char(28, 7), 0xAF);
  EXPECT_EQ(Char(28, 6), ' ');
  Press({"Enter"});
  EXPECT_EQ(MenuScreen(setupConfig.JoystickTable, cursor), 2);
  // A second Enter takes the option off again, unlike a control mode, where choosing a selected
  // item leaves it selected.
  EXPECT_EQ(JoystickOptions(), 0x80);
  Press({"Esc"});
  MenuScreen(setupConfig.JoystickTable, cursor);
  EXPECT_EQ(Char(28, 7), ' ');
}

TEST_F(SetupTest, TheMainMenuStandsAtItsPlacesInItsColours) {
  Press({"Esc"});
  int cursor = 1;
  // The cells keep what the menu drew after it has returned, so they can be read at leisure.
  MenuScreen(setupConfig.MainTable, cursor);
  EXPECT_EQ(Text(30, 2, 16), "SKYRIG 1.3 Setup");
  EXPECT_EQ(Attr(30, 2), Colours(kWhite, kBlue));
  struct Line {
    int row;
    int column;
    const char* text;
    int attr;
  };
  // Headings start in column 28, items in column 30. Rows follow the item numbers plus 5, so the
  // gaps between 9 and 14 and between 16 and 19 are the entries the cursor jumps over.
  const Line lines[] = {
      {5, 28, "Main Flight Controls", Colours(kYellow, kBlue)},
      {6, 30, "Keyboard Only", Colours(kWhite, kGrey)},  // under the cursor
      {7, 30, "Joystick + Keyboard", Colours(kWhite, kBlue)},
      {8, 30, "Mouse + Keyboard", Colours(kWhite, kBlue)},
      {9, 30, "RC-Radio + Keyboard", Colours(kWhite, kBlue)},
      {13, 28, "Sound Options", Colours(kYellow, kBlue)},
      {14, 30, "None", Colours(kWhite, kBlue)},
      {15, 30, "PC Speaker", Colours(kWhite, kBlue)},
      {16, 30, "Adlib/Sound Blaster", Colours(kWhite, kBlue)},
      {19, 30, "Save Setup", Colours(kWhite, kBlue)},
      {20, 30, "Exit", Colours(kWhite, kBlue)},
  };
  for (const Line& l : lines) {
    const int length = static_cast<int>(std::strlen(l.text));
    EXPECT_EQ(Text(l.column, l.row, length), l.text) << "row " << l.row;
    for (int i = 0; i < length; ++i) EXPECT_EQ(Attr(l.column + i, l.row), l.attr) << "row " << l.row << " +" << i;
  }
  // The marks of the selected items, white on blue; a space for the others.
  for (int row : {6, 14}) {
    // Rows 6 and 14 are items 1 and 9, the defaults Keyboard Only and None.
    EXPECT_EQ(Char(28, row), 0xAF) << "row " << row;
    // Row 6 is under the cursor, yet its mark stays on blue: the highlight does not reach column
    // 28.
    EXPECT_EQ(Attr(28, row), Colours(kWhite, kBlue));
  }
  for (int row : {7, 8, 9, 15, 16, 19, 20}) EXPECT_EQ(Char(28, row), ' ') << "row " << row;
  // The rest is blue: the blank lines, the corners, the rows below.
  for (int row : {1, 10, 11, 12, 17, 18, 21, 25})
    for (int x = 1; x <= 80; ++x) {
      // Asserted rather than expected, so a wrongly drawn screen gives one failure instead of one
      // for each cell.
      ASSERT_EQ(Char(x, row), ' ') << x << "," << row;
      // The shift leaves the background alone; the text colour of a blank cannot be seen and is
      // not fixed here.
      ASSERT_EQ(Attr(x, row) >> 4, kBlue) << x << "," << row;
    }
}

// Where the channel table's highlight stands: 0-7 the function fields,
// 8-15 the reversal fields, 17 "Back"; -1 when none or more than one is.
int ChannelCursor() {
  // The cursor is read off the screen, from the grey backgrounds left after ChannelSetupScreen has
  // returned. Every place is examined and collected, so a highlight that was not cleared when the
  // cursor moved on gives -1 and fails the test.
  std::vector<int> lit;
  for (int n = 0; n < 8; ++n) {
    // Channel n, counted from 0, stands in row 9 + n: its function in column 35, its reversal in
    // column 50.
    if (SetupTest::Attr(35, 9 + n) >> 4 == 7) lit.push_back(n);
    if (SetupTest::Attr(50, 9 + n) >> 4 == 7) lit.push_back(8 + n);
  }
  if (SetupTest::Attr(35, 19) >> 4 == 7) lit.push_back(17);
  return lit.size() == 1 ? lit[0] : -1;
}

TEST_F(SetupTest, ChannelTableKeysMoveTheCursor) {
  struct Case {
    std::initializer_list<const char*> keys;
    int cursor;
  };
  // Right adds 8 and Left takes it off, within the same row. Up and Down run through 0 to 15 as
  // one list, which is why Up from 8 lands on 7, but Down from 7 jumps to Back instead of going on
  // to 8.
  const Case cases[] = {
      {{}, 0},
      {{"Up"}, 0},
      {{"Left"}, 0},
      {{"Down"}, 1},
      {{"Down", "Down", "Down", "Down", "Down", "Down", "Down"}, 7},
      {{"Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down"}, 17},  // 7 -> Back
      {{"Right"}, 8},
      {{"Right", "Right"}, 8},
      {{"Right", "Up"}, 7},  // the first reversal field up to the last function
      {{"Right", "Left"}, 0},
      {{"Right", "Down", "Down", "Down", "Down", "Down", "Down", "Down"}, 15},
      {{"Right", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down"}, 17},  // 15 -> Back
      {{"Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Up"}, 7},      // Back -> 7
      {{"Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Left"}, 9},    // Back -> 9
      {{"Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Right"}, 17},
      {{"Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down"}, 17},
      {{"M"}, 8},  // K, M, H, P by their codes
      {{"M", "K"}, 0},
      {{"P", "P"}, 2},
      {{"P", "P", "H"}, 1},
      {{"x", "1"}, 0},
  };
  for (const Case& c : cases) {
    Press(c.keys);
    // The longest case has nine keys, so with this Esc ten are waiting, within the buffer's 15.
    Press({"Esc"});
    // Each call starts at field 0 again. None of the cases presses Enter or Space, so setupConfig
    // stays unchanged and needs no reset between them.
    ChannelSetupScreen();
    EXPECT_EQ(ChannelCursor(), c.cursor) << c.keys.size() << " keys";
  }
}

TEST_F(SetupTest, AFunctionFieldCyclesThroughAllNamesBackToAileron) {
  // Names are padded to eight characters so that a short one wipes out a longer one before it. The
  // list starts with Elevator because names[k] is what stands there after k + 1 presses.
  const char* names[] = {"Elevator", "Throttle", "Rudder  ", "Gear    ", "Flaps   ",
                         "Aux 1   ", "Aux 2   ", "None    ", "Aileron "};
  EXPECT_EQ(setupConfig.ChannelFunction[0], 0);
  for (int k = 0; k < 9; ++k) {
    // Enter and Space take turns, as both must step the field. The cursor is on channel 1 when the
    // screen opens, so no movement is needed.
    Press({k % 2 ? "Space" : "Enter", "Esc"});
    ChannelSetupScreen();
    EXPECT_EQ(Text(35, 9, 8), names[k]) << k;
    // The setting carries over from call to call: k = 7 gives 8, None, and k = 8 wraps round to 0,
    // Aileron.
    EXPECT_EQ(setupConfig.ChannelFunction[0], (k + 1) % 9);
  }
  EXPECT_EQ(Text(35, 10, 8), "Elevator");  // channel 2 untouched
}

TEST_F(SetupTest, AFunctionOutsideTheTableShowsNoneAndGoesOnToAileron) {
  // Set directly in memory, because LoadSetup would already have turned such values into 8.
  setupConfig.ChannelFunction[2] = 200;
  setupConfig.ChannelFunction[3] = -3;
  Press({"Esc"});
  ChannelSetupScreen();
  EXPECT_EQ(Text(35, 11, 8), "None    ");
  EXPECT_EQ(Text(35, 12, 8), "None    ");
  // Two Downs reach channel 3 and a third reaches channel 4, with one Enter on each.
  Press({"Down", "Down", "Enter", "Down", "Enter", "Esc"});
  ChannelSetupScreen();
  // Stepping on from 200 or -3 works as from None, whose successor is 0. Plain counting would have
  // given 201 and -2.
  EXPECT_EQ(setupConfig.ChannelFunction[2], 0);
  EXPECT_EQ(setupConfig.ChannelFunction[3], 0);
  EXPECT_EQ(Text(35, 11, 8), "Aileron ");
}

TEST_F(SetupTest, AReversalFieldTogglesBetweenNoAndYes) {
  // Down goes to function field 1 and Right from there to field 9, the reversal of channel 2 in
  // row 10.
  Press({"Down", "Right", "Space", "Esc"});
  ChannelSetupScreen();
  EXPECT_EQ(setupConfig.ChannelReversed[1], 1);
  EXPECT_EQ(Text(50, 10, 3), "Yes");
  EXPECT_EQ(Text(50, 9, 3), "No ");
  Press({"Down", "Right", "Enter", "Esc"});
  ChannelSetupScreen();
  EXPECT_EQ(setupConfig.ChannelReversed[1], 0);
  // The space after No matters: without it the last letter of Yes would remain.
  EXPECT_EQ(Text(50, 10, 3), "No ");
}

TEST_F(SetupTest, TheChannelTableStandsAtItsPlacesInItsColours) {
  Press({"Esc"});
  ChannelSetupScreen();
  EXPECT_EQ(Text(30, 5, 22), "RC-Radio Channel Setup");
  EXPECT_EQ(Attr(30, 5), Colours(kYellow, kBlue));
  EXPECT_EQ(Text(30, 7, 25), "Ch   Function    Reversed");
  // Column 54 is the last letter of the 25-character heading that starts in column 30, so the
  // colour is checked at its far end.
  EXPECT_EQ(Attr(54, 7), Colours(kYellow, kBlue));
  for (int n = 0; n < 8; ++n) {
    EXPECT_EQ(Char(30, 9 + n), '1' + n);
    EXPECT_EQ(Attr(30, 9 + n), Colours(kYellow, kBlue));
    EXPECT_EQ(Attr(50, 9 + n), Colours(kWhite, kBlue));
  }
  EXPECT_EQ(Text(35, 9, 8), "Aileron ");
  EXPECT_EQ(Attr(35, 9), Colours(kWhite, kGrey));
  // Columns 35 and 42 are the two ends of the eight-character field: the highlight covers the
  // padding after Aileron too.
  EXPECT_EQ(Attr(42, 9), Colours(kWhite, kGrey));
  // By default channel n has function n, so the eighth shows number 7.
  EXPECT_EQ(Text(35, 16, 8), "Aux 2   ");
  EXPECT_EQ(Attr(35, 16), Colours(kWhite, kBlue));
  EXPECT_EQ(Text(35, 19, 4), "Back");
  EXPECT_EQ(Attr(35, 19), Colours(kWhite, kBlue));
}

TEST_F(SetupTest, BackLeavesTheChannelTable) {
  // Eight Downs go from field 0 through 7 to Back. The x is there to stay behind in the buffer.
  Press({"Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Enter", "x"});
  ChannelSetupScreen();
  EXPECT_EQ(pc::Machine::get().console.keyboard.size(), 1u) << "the key after Back is not read";
}

// The dialogue from the main menu.

TEST_F(SetupTest, MouseModeSavedFromTheMainMenu) {
  // Mouse + Keyboard, then down to Save Setup, then Exit.
  Press({"Down", "Down", "Enter", "Down", "Down", "Down", "Down", "Down", "Enter", "Down", "Enter"});
  // The cursor starts on item 1: two Downs reach 3, and five more pass 4, 9, 10, 11 to 14, Save
  // Setup. A last Down reaches 15, Exit. This works because the main menu keeps its cursor after a
  // choice and after the save.
  SetupScreen();
  EXPECT_EQ(ControlMode(), 0x04);
  EXPECT_EQ(FileBytes(), support::SetupFileBytes({.controlMode = support::kMouseMode}));
  EXPECT_TRUE(pc::Machine::get().console.keyboard.empty());
}

TEST_F(SetupTest, LeavingWithoutSaveKeepsTheChoicesForThisRunOnly) {
  Press({"Down", "Down", "Enter", "Esc"});
  SetupScreen();
  // The choice lives in setupConfig from the moment of Enter; leaving by Esc does not take it
  // back.
  EXPECT_EQ(ControlMode(), 0x04);
  EXPECT_FALSE(std::filesystem::exists(kSetupFileName));
}

TEST_F(SetupTest, TheRadioModeOpensTheChannelTable) {
  Press({"Down", "Down", "Down", "Enter", "Enter", "Right", "Enter", "Esc", "Esc"});
  // Three Downs and Enter choose item 4 and open the table. There Enter steps channel 1 from 0 to
  // 1, and Right and Enter reverse it. The first Esc leaves the table, the second the main menu.
  SetupScreen();
  EXPECT_EQ(ControlMode(), 0x08);
  EXPECT_EQ(setupConfig.ChannelFunction[0], 1);
  EXPECT_EQ(setupConfig.ChannelReversed[0], 1);
}

TEST_F(SetupTest, JoystickModeOpensItsOptionsAndAsksForCalibration) {
  struct Case {
    std::uint16_t modeInFile;
    std::uint16_t optionsInFile;
    std::initializer_list<const char*> keys;
    std::uint16_t options;  // JoystickOptions afterwards
  };
  // 0x80 is the request to calibrate, added to the option bits. The last case switches option 1
  // off and on again and gets no 0x80: what counts is whether the options differ in the end, not
  // whether keys were pressed.
  const Case cases[] = {
      // Chosen anew: calibrate, even with the options as they were.
      {support::kKeyboardOnly, 0, {"Down", "Enter", "Esc", "Esc"}, 0x80},
      {support::kKeyboardOnly, 0, {"Down", "Enter", "Enter", "Esc", "Esc"}, 0x81},
      // Joystick mode before: only a change of the options asks for it.
      {support::kJoystickMode, 1, {"Down", "Enter", "Esc", "Esc"}, 0x01},
      {support::kJoystickMode, 1, {"Esc"}, 0x01},
      {support::kJoystickMode, 1, {"Down", "Enter", "Down", "Enter", "Down", "Down", "Down", "Enter", "Esc"}, 0x83},
      {support::kJoystickMode, 1, {"Down", "Enter", "Enter", "Enter", "Esc", "Esc"}, 0x01},
  };
  for (const Case& c : cases) {
    setupConfig = DefaultSetup();
    // SetupScreen reads this file itself. The case with a lone Esc relies on that: joystick mode
    // can come from nowhere but the file.
    support::WriteSetupFile(".", {.controlMode = c.modeInFile, .joystickOptions = c.optionsInFile});
    Press(c.keys);
    SetupScreen();
    EXPECT_EQ(ControlMode(), 0x02);
    EXPECT_EQ(JoystickOptions(), c.options) << c.keys.size() << " keys";
  }
}

TEST_F(SetupTest, AFailedSaveSaysSoOnOneLineAndChangesNothingElse) {
  // Save Setup, then Esc: the main menu as it stands after the save.
  auto saveAndLook = [this] {
    // Both pictures must start from the same choices, or a difference in the marks would be taken
    // for an effect of the failed save.
    setupConfig = DefaultSetup();
    // Seven Downs lead from item 1 over 2, 3, 4, 9, 10 and 11 to 14.
    Press({"Down", "Down", "Down", "Down", "Down", "Down", "Down", "Enter", "Esc"});
    SetupScreen();
    // Copied, since the next screen is drawn into the same cells.
    return std::vector<std::uint8_t>(pc::TextCells(), pc::TextCells() + 80 * 25 * 2);
  };
  // A save that succeeds gives the picture the failed ones are compared with.
  const std::vector<std::uint8_t> saved = saveAndLook();
  ASSERT_EQ(FileBytes().size(), 84u);
  const std::string notice = "Setup not saved: skyrig.cfg could not be written.";
  EXPECT_EQ(Text(28, 23, static_cast<int>(notice.size())), std::string(notice.size(), ' ')) << "saved: no notice";
  // The name must be free before a folder can be created under it.
  std::filesystem::remove(kSetupFileName);

  // What nothing may replace: a folder of its name, and a file the user
  // made read-only, which stays as it was (an older version's, which the
  // menu does not load, so that a save would change its bytes).
  std::vector<std::uint8_t> mine = support::SetupFileBytes({.controlMode = support::kMouseMode});
  mine[4] = 1;
  const struct {
    const char* what;
    bool folder;
  } ways[] = {{"a folder", true}, {"a read-only file", false}};
  for (const auto& way : ways) {
    SCOPED_TRACE(way.what);
    if (way.folder) {
      std::filesystem::create_directory(kSetupFileName);
    } else {
      WriteBytes(mine);
      // Done after the writing, which a read-only file would refuse. The call replaces the whole
      // set of permissions, so the exact comparison further down holds.
      std::filesystem::permissions(kSetupFileName, std::filesystem::perms::owner_read);
    }
    const std::vector<std::uint8_t> failed = saveAndLook();
    if (way.folder) {
      EXPECT_TRUE(std::filesystem::is_directory(kSetupFileName));
    } else {
      EXPECT_EQ(std::filesystem::status(kSetupFileName).permissions(), std::filesystem::perms::owner_read);
      EXPECT_EQ(FileBytes(), mine);
    }
    // One entry means that the failed save has also left no temporary file.
    EXPECT_EQ(scratch_.Entries(), std::vector<std::string>{kSetupFileName});
    // Works for both ways: the folder is empty, and deleting a read-only file needs write
    // permission for its folder, not for the file.
    std::filesystem::remove(kSetupFileName);

    for (int row = 1; row <= 25; ++row)
      for (int x = 1; x <= 80; ++x) {
        // Two bytes to a cell, the character before the attribute. Column 28 of row 23 is at 2 *
        // (80 * 22 + 27) = 3574.
        const std::size_t at = 2 * (80 * static_cast<std::size_t>(row - 1) + (x - 1));
        // The notice's row is the one allowed to differ; its text is compared below.
        if (row == 23) continue;
        ASSERT_EQ(failed[at], saved[at]) << x << "," << row;
        ASSERT_EQ(failed[at + 1], saved[at + 1]) << x << "," << row;
      }
    std::string line;
    for (int x = 28; x < 28 + static_cast<int>(notice.size()); ++x)
      line += static_cast<char>(failed[2 * (80 * 22 + (x - 1))]);
    EXPECT_EQ(line, notice);
    EXPECT_EQ(failed[2 * (80 * 22 + 27) + 1], Colours(kYellow, kBlue));
  }
}

TEST_F(SetupTest, TheNoticeGoesWithTheNextMenu) {
  std::filesystem::create_directory(kSetupFileName);
  // The save fails; then "Adlib/Sound Blaster" is chosen.
  Press({"Down", "Down", "Down", "Down", "Down", "Down", "Down", "Enter", "Up", "Enter", "Esc"});
  // Seven Downs and Enter make the save fail with the notice shown. Up goes from item 14 to 11,
  // and Enter there has the menu drawn anew before Esc leaves it.
  SetupScreen();
  // The first ten cells of the notice's place are enough to tell whether it is still there.
  EXPECT_EQ(Text(28, 23, 10), std::string(10, ' '));
}

}  // namespace
