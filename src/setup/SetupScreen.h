// The setup screens on the colour text screen, before the simulator turns to
// graphics: the main menu (flight controls, sound, save, exit), the
// joystick-options menu and the RC-radio channel table. Both menus are
// drawn and driven by one menu routine working on the item tables of the
// setup; the channel table has a routine of its own. Positions are columns
// and rows of the 80 x 25 screen, counted from 1.
#pragma once

#include "setup/SetupConfig.h"

// Text colours of the setup screens.
inline constexpr int kSetupBlue = 1;
inline constexpr int kSetupGrey = 7;
inline constexpr int kSetupYellow = 14;
inline constexpr int kSetupWhite = 15;
// The state mark: » in code page 437.
inline constexpr unsigned char kStateMark = 0xAF;

// Row and column of the line that says a save failed.
inline constexpr int kNoticeRow = 23;
inline constexpr int kNoticeColumn = 28;
inline constexpr const char* kSaveFailedText = "Setup not saved: skyrig.cfg could not be written.";

// The whole setup dialogue: changes setupConfig, saves it when asked and
// may ask for the joystick to be calibrated.
void SetupScreen();
// Shows one menu and returns the Value of the item chosen, or 91 for Esc.
// cursor is the highlighted item, kept by the caller between calls.
int MenuScreen(MenuItem* table, int& cursor);
// Draws the items of a menu, the one under the cursor highlighted.
void DrawMenu(const MenuItem* table, int cursor);
// Clears the State of every item of table in group.
void ClearGroup(MenuItem* table, int group);
// Edits the function and the reversal of the eight RC channels.
void ChannelSetupScreen();

// The name of a control function; a number outside 0 to 8 is "None".
const char* FunctionName(int function);
