/*
 * Runs the setup dialogue by editing setupConfig in place. SetupScreen loads the stored setup,
 * then loops on the main menu, and the Value returned by each choice decides whether the joystick
 * menu, the channel table or a save comes next. MenuScreen has already changed the item's State
 * when it returns. Leaving with Esc undoes nothing, and edits reach the file only through the save
 * command.
 */
#include "setup/SetupScreen.h"

#include "platform/dos/Conio.h"
#include "setup/Keys.h"

namespace {

constexpr int kMenuTopRow = 5;
constexpr int kMarkColumn = 28;
constexpr int kTextColumn = 30;

// Cursor positions of the channel table: 0-7 functions, 8-15 reversal,
// 17 "Back".
constexpr int kFirstReversal = 8;
constexpr int kLastFunction = 7;
constexpr int kLastReversal = 15;
constexpr int kBack = 17;

constexpr const char* kFunctionNames[kFunctionCount] = {"Aileron", "Elevator", "Throttle", "Rudder", "Gear",
                                                        "Flaps",   "Aux 1",    "Aux 2",    "None"};
constexpr const char* kReversedNames[2] = {"No", "Yes"};

// Shown once, on the next menu drawn.
const char* pendingNotice = nullptr;

// A key by its code: an extended key gives its scan code. The window
// closing reads as Esc.
int ReadKey() {
  // Tested before getch so that a closing window is not left waiting for a key; Esc then leaves
  // one screen after another.
  if (pc::CloseRequested()) return kKeyEsc;
  int key = pc::getch();
  if (key == 0) key = pc::getch();
  return key;
}

// The menu tables carry no length: every loop over them relies on this end record to stop.
bool IsEnd(const MenuItem& item) { return item.Value == kEndOfTable; }

}  // namespace

const char* FunctionName(int function) {
  if (function < 0 || function >= kFunctionCount) function = kFunctionNone;
  return kFunctionNames[function];
}

void ClearGroup(MenuItem* table, int group) {
  for (MenuItem* item = table; !IsEnd(*item); ++item)
    if (item->Group == group) item->State = 0;
}

void DrawMenu(const MenuItem* table, int cursor) {
  for (int i = 0; !IsEnd(table[i]); ++i) {
    const MenuItem& item = table[i];
    pc::textcolor(item.Selectable ? kSetupWhite : kSetupYellow);
    pc::textbackground(kSetupBlue);
    pc::gotoxy(kMarkColumn, kMenuTopRow + i);
    pc::cprintf("%c", item.State ? kStateMark : ' ');
    // Headings start in the mark column, so their text must be drawn after the mark and covers the
    // blank there.
    pc::gotoxy(item.Selectable ? kTextColumn : kMarkColumn, kMenuTopRow + i);
    pc::textbackground(i == cursor ? kSetupGrey : kSetupBlue);
    pc::cprintf("%s", item.Text);
  }
}

int MenuScreen(MenuItem* table, int& cursor) {
  pc::textbackground(kSetupBlue);
  pc::clrscr();
  pc::gotoxy(30, 2);
  pc::textcolor(kSetupWhite);
  pc::cprintf("SKYRIG 1.3 Setup");
  // Drawn once outside the key loop: DrawMenu touches only the menu's rows, so the notice stays
  // until the next clrscr.
  if (pendingNotice) {
    pc::gotoxy(kNoticeColumn, kNoticeRow);
    pc::textcolor(kSetupYellow);
    pc::cprintf("%s", pendingNotice);
    pendingNotice = nullptr;
  }
  for (;;) {
    DrawMenu(table, cursor);
    const int key = ReadKey();
    if (key == kKeyEnter) break;
    if (key == kKeyEsc) return kCommandLeave;
    int step = 0;
    if (key == kScanUp) step = -1;
    if (key == kScanDown) step = +1;
    if (step == 0) continue;
    // Headings and blank lines are skipped: in the main menu, Down from 4 passes 5 to 8 and lands
    // on 9. Up from 1 stops at heading 0 and Down from 15 at the end record; neither is
    // selectable, so the cursor stays.
    int c = cursor + step;
    while (c > 0 && !IsEnd(table[c]) && !table[c].Selectable) c += step;
    if (c >= 0 && table[c].Selectable) cursor = c;
  }
  MenuItem& item = table[cursor];
  if (item.Kind == kKindOneOfGroup) {
    // Clearing first leaves one item set in the group, so GroupSum yields a single mode or sound
    // value.
    ClearGroup(table, item.Group);
    item.State = 1;
  } else if (item.Kind == kKindToggle) {
    item.State = item.State ? 0 : 1;
  }
  return item.Value;
}

void ChannelSetupScreen() {
  pc::clrscr();
  pc::textcolor(kSetupYellow);
  pc::textbackground(kSetupBlue);
  pc::gotoxy(30, 5);
  pc::cprintf("RC-Radio Channel Setup");
  pc::gotoxy(30, 7);
  pc::cprintf("Ch   Function    Reversed");
  for (int n = 0; n < kChannels; ++n) {
    pc::gotoxy(30, 9 + n);
    pc::cprintf("%d", n + 1);
  }
  int cursor = 0;
  std::int16_t* functions = setupConfig.ChannelFunction;
  std::int16_t* reversed = setupConfig.ChannelReversed;
  for (;;) {
    pc::textcolor(kSetupWhite);
    pc::textbackground(kSetupBlue);
    for (int n = 0; n < kChannels; ++n) {
      pc::gotoxy(35, 9 + n);
      pc::textbackground(cursor == n ? kSetupGrey : kSetupBlue);
      // Padding to eight characters wipes the rest of a longer name, as when "Rudder" gives way to
      // "Gear".
      pc::cprintf("%-8s", FunctionName(functions[n]));
    }
    for (int n = 0; n < kChannels; ++n) {
      pc::gotoxy(50, 9 + n);
      pc::textbackground(cursor == kFirstReversal + n ? kSetupGrey : kSetupBlue);
      // The file's reversal words are loaded unchecked; any nonzero one counts as 1, which keeps
      // the index within the two names.
      pc::cprintf("%-3s", kReversedNames[reversed[n] ? 1 : 0]);
    }
    pc::gotoxy(35, 19);
    pc::textbackground(cursor == kBack ? kSetupGrey : kSetupBlue);
    pc::cprintf("Back");

    switch (ReadKey()) {
      case kScanUp:
        if (cursor == kBack)
          cursor = kLastFunction;
        else if (cursor > 0)
          --cursor;
        break;
      case kScanDown:
        // Both columns lead down to 17, so position 16 is never used.
        if (cursor == kLastFunction || cursor == kLastReversal)
          cursor = kBack;
        else if (cursor < kLastReversal)
          ++cursor;
        break;
      case kScanLeft:
        if (cursor > kLastFunction) cursor -= 8;
        break;
      case kScanRight:
        // The columns lie eight positions apart: function 3 and reversal 11 both belong to channel
        // 4.
        if (cursor < kFirstReversal) cursor += 8;
        break;
      case kKeyEnter:
      case kKeySpace:
        if (cursor <= kLastFunction) {
          // A function the table does not know goes on from "None".
          int f = functions[cursor];
          if (f < 0 || f >= kFunctionCount) f = kFunctionNone;
          // Steps through the nine functions and wraps: "None", 8, is followed by 0, "Aileron".
          functions[cursor] = static_cast<std::int16_t>((f + 1) % kFunctionCount);
        } else if (cursor <= kLastReversal) {
          std::int16_t& r = reversed[cursor - kFirstReversal];
          r = r ? 0 : 1;
        } else if (cursor == kBack) {
          return;
        }
        break;
      case kKeyEsc: return;
      default: break;
    }
  }
}

void SetupScreen() {
  int mainCursor = 1;
  int joystickCursor = 1;
  LoadSetup();
  // Taken after LoadSetup, so that only changes made in the dialogue count below.
  const std::uint16_t joystickBefore = JoystickOptions();
  const std::uint16_t modeBefore = ControlMode();
  int r;
  do {
    r = MenuScreen(setupConfig.MainTable, mainCursor);
    if (r == kModeJoystick) {
      // Only leaving matters here: the option values 1, 2 and 4 equal mode values and must not
      // reach the tests on r.
      while (MenuScreen(setupConfig.JoystickTable, joystickCursor) != kCommandLeave) {
      }
    } else if (r == kModeRadio) {
      ChannelSetupScreen();
    } else if (r == kCommandSave) {
      // MenuScreen clears the screen on entry, so the text is handed over instead of printed here.
      if (!SaveSetup()) pendingNotice = kSaveFailedText;
    }
  } while (r != kCommandLeave);
  // Going from mode 1 to 2 asks for calibration, as does a changed option; an option switched on
  // and off again does not.
  if (JoystickOptions() != joystickBefore || (!(modeBefore & kModeJoystick) && (ControlMode() & kModeJoystick)))
    setupConfig.CalibrateJoystick = 1;
}
