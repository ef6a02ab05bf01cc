// Host keys to the BIOS codes a US keyboard gives: every key of the input
// script's table, the keypad with and without NumLock, the shifted and
// control characters, and the keys the BIOS does not queue.
#include <gtest/gtest.h>

#include <SDL2/SDL_keyboard.h>

#include "platform/frontends/sdl/KeyMap.h"

namespace {

using pc::sdl::BiosKey;
using pc::sdl::BiosKeyFor;

struct KeyCase {
  const char* name;
  SDL_Keycode sym;
  SDL_Scancode scancode;
  std::uint16_t mod;
  int ascii;  // -1: not queued
  int scan;
};

constexpr std::uint16_t kNone = KMOD_NONE;
constexpr std::uint16_t kShift = KMOD_LSHIFT;
constexpr std::uint16_t kCtrl = KMOD_LCTRL;
constexpr std::uint16_t kAlt = KMOD_LALT;
constexpr std::uint16_t kNum = KMOD_NUM;
constexpr std::uint16_t kCaps = KMOD_CAPS;

const KeyCase kCases[] = {
    // The script table's named keys.
    {"Esc", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, kNone, 27, 0x01},
    {"Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, kNone, 13, 0x1C},
    {"KpEnter", SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, kNum, 13, 0x1C},
    {"Space", SDLK_SPACE, SDL_SCANCODE_SPACE, kNone, ' ', 0x39},
    {"Tab", SDLK_TAB, SDL_SCANCODE_TAB, kNone, 9, 0x0F},
    {"ShiftTab", SDLK_TAB, SDL_SCANCODE_TAB, kShift, 0, 0x0F},
    {"Backspace", SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, kNone, 8, 0x0E},
    {"Up", SDLK_UP, SDL_SCANCODE_UP, kNone, 0, 72},
    {"Down", SDLK_DOWN, SDL_SCANCODE_DOWN, kNone, 0, 80},
    {"Left", SDLK_LEFT, SDL_SCANCODE_LEFT, kNone, 0, 75},
    {"Right", SDLK_RIGHT, SDL_SCANCODE_RIGHT, kNone, 0, 77},
    {"Home", SDLK_HOME, SDL_SCANCODE_HOME, kNone, 0, 71},
    {"End", SDLK_END, SDL_SCANCODE_END, kNone, 0, 79},
    {"PgUp", SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, kNone, 0, 73},
    {"PgDn", SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, kNone, 0, 81},
    {"Ins", SDLK_INSERT, SDL_SCANCODE_INSERT, kNone, 0, 82},
    {"Del", SDLK_DELETE, SDL_SCANCODE_DELETE, kNone, 0, 83},
    {"F1", SDLK_F1, SDL_SCANCODE_F1, kNone, 0, 59},
    {"F4", SDLK_F4, SDL_SCANCODE_F4, kNone, 0, 62},
    {"F10", SDLK_F10, SDL_SCANCODE_F10, kNone, 0, 68},
    {"F11", SDLK_F11, SDL_SCANCODE_F11, kNone, 0, 133},
    {"F12", SDLK_F12, SDL_SCANCODE_F12, kNone, 0, 134},
    {"ShiftF1", SDLK_F1, SDL_SCANCODE_F1, kShift, 0, 0x54},
    {"CtrlF1", SDLK_F1, SDL_SCANCODE_F1, kCtrl, 0, 0x5E},
    {"AltF1", SDLK_F1, SDL_SCANCODE_F1, kAlt, 0, 0x68},
    // The keypad: the cursor block with NumLock off, digits with it on,
    // Shift inverting NumLock; its grey keys always give their characters.
    {"Kp5NumOff", SDLK_KP_5, SDL_SCANCODE_KP_5, kNone, 0, 76},
    {"Kp5NumOn", SDLK_KP_5, SDL_SCANCODE_KP_5, kNum, '5', 0x4C},
    {"Kp5NumOnShift", SDLK_KP_5, SDL_SCANCODE_KP_5, kNum | kShift, 0, 76},
    {"Kp8NumOff", SDLK_KP_8, SDL_SCANCODE_KP_8, kNone, 0, 72},
    {"Kp3NumOff", SDLK_KP_3, SDL_SCANCODE_KP_3, kNone, 0, 81},
    {"Kp1NumOff", SDLK_KP_1, SDL_SCANCODE_KP_1, kNone, 0, 79},
    {"Kp0NumOn", SDLK_KP_0, SDL_SCANCODE_KP_0, kNum, '0', 0x52},
    {"KpPeriodNumOff", SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, kNone, 0, 83},
    {"KpPlus", SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, kNone, '+', 0x4E},
    {"KpPlusNumOn", SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, kNum, '+', 0x4E},
    {"KpMinus", SDLK_KP_MINUS, SDL_SCANCODE_KP_MINUS, kNone, '-', 0x4A},
    {"KpStar", SDLK_KP_MULTIPLY, SDL_SCANCODE_KP_MULTIPLY, kNone, '*', 0x37},
    // The main row's + (Shift and =) and -.
    {"MainPlus", SDLK_EQUALS, SDL_SCANCODE_EQUALS, kShift, '+', 0x0D},
    {"MainEquals", SDLK_EQUALS, SDL_SCANCODE_EQUALS, kNone, '=', 0x0D},
    {"MainMinus", SDLK_MINUS, SDL_SCANCODE_MINUS, kNone, '-', 0x0C},
    {"MainUnderscore", SDLK_MINUS, SDL_SCANCODE_MINUS, kShift, '_', 0x0C},
    // Printable characters: letters are case-sensitive, Caps Lock and Shift
    // cancel, digits and punctuation shift as on a US keyboard.
    {"a", SDLK_a, SDL_SCANCODE_A, kNone, 'a', 0x1E},
    {"A", SDLK_a, SDL_SCANCODE_A, kShift, 'A', 0x1E},
    {"ACaps", SDLK_a, SDL_SCANCODE_A, kCaps, 'A', 0x1E},
    {"aCapsShift", SDLK_a, SDL_SCANCODE_A, kCaps | kShift, 'a', 0x1E},
    {"Y", SDLK_y, SDL_SCANCODE_Y, kShift, 'Y', 0x15},
    {"z", SDLK_z, SDL_SCANCODE_Z, kNone, 'z', 0x2C},
    {"x", SDLK_x, SDL_SCANCODE_X, kNone, 'x', 0x2D},
    {"comma", SDLK_COMMA, SDL_SCANCODE_COMMA, kNone, ',', 0x33},
    {"period", SDLK_PERIOD, SDL_SCANCODE_PERIOD, kNone, '.', 0x34},
    {"lessThan", SDLK_COMMA, SDL_SCANCODE_COMMA, kShift, '<', 0x33},
    {"1", SDLK_1, SDL_SCANCODE_1, kNone, '1', 0x02},
    {"bang", SDLK_1, SDL_SCANCODE_1, kShift, '!', 0x02},
    {"0", SDLK_0, SDL_SCANCODE_0, kNone, '0', 0x0B},
    {"quote", SDLK_QUOTE, SDL_SCANCODE_APOSTROPHE, kShift, '"', 0x28},
    {"CapsDoesNotShiftDigits", SDLK_1, SDL_SCANCODE_1, kCaps, '1', 0x02},
    // Control and Alt combinations.
    {"CtrlC", SDLK_c, SDL_SCANCODE_C, kCtrl, 3, 0x2E},
    {"CtrlA", SDLK_a, SDL_SCANCODE_A, kCtrl, 1, 0x1E},
    {"AltX", SDLK_x, SDL_SCANCODE_X, kAlt, 0, 0x2D},
    {"CtrlEnter", SDLK_RETURN, SDL_SCANCODE_RETURN, kCtrl, 10, 0x1C},
    // A layout whose keycodes are not Latin: the key's US position counts.
    {"CyrillicAtQ", 0x0439, SDL_SCANCODE_Q, kNone, 'q', 0x10},
    // Keys the BIOS does not queue.
    {"ShiftAlone", SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, kShift, -1, 0},
    {"NumLock", SDLK_NUMLOCKCLEAR, SDL_SCANCODE_NUMLOCKCLEAR, kNone, -1, 0},
    {"PrintScreen", SDLK_PRINTSCREEN, SDL_SCANCODE_PRINTSCREEN, kNone, -1, 0},
    {"CtrlComma", SDLK_COMMA, SDL_SCANCODE_COMMA, kCtrl, -1, 0},
};

class KeyMapTest : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyMapTest, GivesTheBiosCode) {
  const KeyCase& c = GetParam();
  std::optional<BiosKey> key = BiosKeyFor(c.sym, c.scancode, c.mod);
  if (c.ascii < 0) {
    EXPECT_FALSE(key.has_value()) << "ascii " << int(key->ascii) << " scan " << int(key->scan);
    return;
  }
  ASSERT_TRUE(key.has_value());
  EXPECT_EQ(key->ascii, c.ascii);
  EXPECT_EQ(key->scan, c.scan);
  EXPECT_EQ(key->code(), c.scan << 8 | c.ascii);
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyMapTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

// Every printable ASCII character is reachable from some US key, with or
// without Shift, and comes back as itself.
TEST(KeyMap, EveryPrintableCharacterIsTypable) {
  std::string missing;
  for (int ch = 0x20; ch < 0x7F; ++ch) {
    bool found = false;
    for (SDL_Keycode sym = 0x20; sym < 0x7F && !found; ++sym) {
      for (std::uint16_t mod : {kNone, kShift}) {
        auto key = BiosKeyFor(sym, SDL_SCANCODE_UNKNOWN, mod);
        if (key && key->ascii == ch && key->scan != 0) found = true;
      }
    }
    if (!found) missing += static_cast<char>(ch);
  }
  EXPECT_EQ(missing, "");
}

}  // namespace
