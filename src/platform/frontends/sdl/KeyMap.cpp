/*
 * Turns an SDL key press into a character and scan code by trying tables in order: keys with fixed
 * codes, the keypad's digits, the keypad's period, then the printable keys. The printable keys are
 * found by their unshifted character, from the keycode or, failing that, from the physical
 * position. Modifiers are applied last, Alt before Ctrl before Shift. Nothing is kept between
 * calls, so the result depends on the arguments alone.
 */
#include "platform/frontends/sdl/KeyMap.h"

#include <cctype>

namespace pc::sdl {

namespace {

// A printable key of the US layout: its character unshifted and shifted, and
// its scan code.
struct Printable {
  char plain;
  char shifted;
  std::uint8_t scan;
};

constexpr Printable kPrintables[] = {
    {'1', '!', 0x02},  {'2', '@', 0x03}, {'3', '#', 0x04}, {'4', '$', 0x05}, {'5', '%', 0x06},  {'6', '^', 0x07},
    {'7', '&', 0x08},  {'8', '*', 0x09}, {'9', '(', 0x0A}, {'0', ')', 0x0B}, {'-', '_', 0x0C},  {'=', '+', 0x0D},
    {'q', 'Q', 0x10},  {'w', 'W', 0x11}, {'e', 'E', 0x12}, {'r', 'R', 0x13}, {'t', 'T', 0x14},  {'y', 'Y', 0x15},
    {'u', 'U', 0x16},  {'i', 'I', 0x17}, {'o', 'O', 0x18}, {'p', 'P', 0x19}, {'[', '{', 0x1A},  {']', '}', 0x1B},
    {'a', 'A', 0x1E},  {'s', 'S', 0x1F}, {'d', 'D', 0x20}, {'f', 'F', 0x21}, {'g', 'G', 0x22},  {'h', 'H', 0x23},
    {'j', 'J', 0x24},  {'k', 'K', 0x25}, {'l', 'L', 0x26}, {';', ':', 0x27}, {'\'', '"', 0x28}, {'`', '~', 0x29},
    {'\\', '|', 0x2B}, {'z', 'Z', 0x2C}, {'x', 'X', 0x2D}, {'c', 'C', 0x2E}, {'v', 'V', 0x2F},  {'b', 'B', 0x30},
    {'n', 'N', 0x31},  {'m', 'M', 0x32}, {',', '<', 0x33}, {'.', '>', 0x34}, {'/', '?', 0x35},  {' ', ' ', 0x39},
};

// Matches the unshifted character alone: '1' is found, '!' is not. The caller applies Shift later,
// from the modifiers.
const Printable* FindPrintable(char c) {
  for (const Printable& p : kPrintables)
    if (p.plain == c) return &p;
  return nullptr;
}

// Keys with their own codes: plain, with Shift, with Ctrl, with Alt
// (a character of 0 marks an extended code).
struct Special {
  SDL_Keycode sym;
  BiosKey plain, shift, ctrl, alt;
};

// X builds an extended code, C one with a character: X(0x48) has the code() 0x4800, C(13, 0x1C)
// has 0x1C0D.
constexpr BiosKey X(std::uint8_t scan) { return {0, scan}; }
constexpr BiosKey C(std::uint8_t ascii, std::uint8_t scan) { return {ascii, scan}; }

// This table is searched first, so a key listed here never reaches the printable rules. Shift+F1,
// for example, takes the third column and gives 0x5400.
constexpr Special kSpecials[] = {
    {SDLK_ESCAPE, C(27, 0x01), C(27, 0x01), C(27, 0x01), X(0x01)},
    {SDLK_RETURN, C(13, 0x1C), C(13, 0x1C), C(10, 0x1C), X(0x1C)},
    {SDLK_KP_ENTER, C(13, 0x1C), C(13, 0x1C), C(10, 0x1C), X(0x1C)},
    {SDLK_BACKSPACE, C(8, 0x0E), C(8, 0x0E), C(127, 0x0E), X(0x0E)},
    {SDLK_TAB, C(9, 0x0F), X(0x0F), X(0x94), X(0xA5)},
    {SDLK_UP, X(0x48), X(0x48), X(0x8D), X(0x98)},
    {SDLK_DOWN, X(0x50), X(0x50), X(0x91), X(0xA0)},
    {SDLK_LEFT, X(0x4B), X(0x4B), X(0x73), X(0x9B)},
    {SDLK_RIGHT, X(0x4D), X(0x4D), X(0x74), X(0x9D)},
    {SDLK_HOME, X(0x47), X(0x47), X(0x77), X(0x97)},
    {SDLK_END, X(0x4F), X(0x4F), X(0x75), X(0x9F)},
    {SDLK_PAGEUP, X(0x49), X(0x49), X(0x84), X(0x99)},
    {SDLK_PAGEDOWN, X(0x51), X(0x51), X(0x76), X(0xA1)},
    {SDLK_INSERT, X(0x52), X(0x52), X(0x92), X(0xA2)},
    {SDLK_DELETE, X(0x53), X(0x53), X(0x93), X(0xA3)},
    {SDLK_F1, X(0x3B), X(0x54), X(0x5E), X(0x68)},
    {SDLK_F2, X(0x3C), X(0x55), X(0x5F), X(0x69)},
    {SDLK_F3, X(0x3D), X(0x56), X(0x60), X(0x6A)},
    {SDLK_F4, X(0x3E), X(0x57), X(0x61), X(0x6B)},
    {SDLK_F5, X(0x3F), X(0x58), X(0x62), X(0x6C)},
    {SDLK_F6, X(0x40), X(0x59), X(0x63), X(0x6D)},
    {SDLK_F7, X(0x41), X(0x5A), X(0x64), X(0x6E)},
    {SDLK_F8, X(0x42), X(0x5B), X(0x65), X(0x6F)},
    {SDLK_F9, X(0x43), X(0x5C), X(0x66), X(0x70)},
    {SDLK_F10, X(0x44), X(0x5D), X(0x67), X(0x71)},
    {SDLK_F11, X(0x85), X(0x87), X(0x89), X(0x8B)},
    {SDLK_F12, X(0x86), X(0x88), X(0x8A), X(0x8C)},
    // The keypad's grey keys give their characters whatever NumLock says.
    {SDLK_KP_PLUS, C('+', 0x4E), C('+', 0x4E), X(0x90), X(0x4E)},
    {SDLK_KP_MINUS, C('-', 0x4A), C('-', 0x4A), X(0x8E), X(0x4A)},
    {SDLK_KP_MULTIPLY, C('*', 0x37), C('*', 0x37), X(0x96), X(0x37)},
    {SDLK_KP_DIVIDE, C('/', 0x35), C('/', 0x35), X(0x95), X(0xA4)},
};

// The keypad's digit keys: the cursor block's code with NumLock off, the
// digit with NumLock on (Shift inverts NumLock, as on a PC).
struct KeypadKey {
  SDL_Keycode sym;
  char digit;
  std::uint8_t scan;
  // With Ctrl the key gives this extended code, whatever NumLock says.
  std::uint8_t ctrlScan;
};

constexpr KeypadKey kKeypad[] = {
    {SDLK_KP_7, '7', 0x47, 0x77}, {SDLK_KP_8, '8', 0x48, 0x8D}, {SDLK_KP_9, '9', 0x49, 0x84},
    {SDLK_KP_4, '4', 0x4B, 0x73}, {SDLK_KP_5, '5', 0x4C, 0x8F}, {SDLK_KP_6, '6', 0x4D, 0x74},
    {SDLK_KP_1, '1', 0x4F, 0x75}, {SDLK_KP_2, '2', 0x50, 0x91}, {SDLK_KP_3, '3', 0x51, 0x76},
    {SDLK_KP_0, '0', 0x52, 0x92},
};

// The US layout's unshifted character at a physical key position, for
// host layouts whose keycodes are not Latin.
SDL_Keycode UsKeycodeAt(SDL_Scancode sc) {
  // SDL numbers the letters A to Z in a row, so the distance from A is the distance from 'a'. The
  // digits run from 1 to 9 with 0 after them, which is why 0 has its own case below.
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return 'a' + (sc - SDL_SCANCODE_A);
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return '1' + (sc - SDL_SCANCODE_1);
  switch (sc) {
    case SDL_SCANCODE_0: return '0';
    case SDL_SCANCODE_MINUS: return '-';
    case SDL_SCANCODE_EQUALS: return '=';
    case SDL_SCANCODE_LEFTBRACKET: return '[';
    case SDL_SCANCODE_RIGHTBRACKET: return ']';
    case SDL_SCANCODE_BACKSLASH: return '\\';
    case SDL_SCANCODE_SEMICOLON: return ';';
    case SDL_SCANCODE_APOSTROPHE: return '\'';
    case SDL_SCANCODE_GRAVE: return '`';
    case SDL_SCANCODE_COMMA: return ',';
    case SDL_SCANCODE_PERIOD: return '.';
    case SDL_SCANCODE_SLASH: return '/';
    default: return SDLK_UNKNOWN;
  }
}

}  // namespace

std::optional<BiosKey> BiosKeyFor(SDL_Keycode sym, SDL_Scancode scancode, std::uint16_t mod) {
  const bool shift = mod & KMOD_SHIFT;
  const bool ctrl = mod & KMOD_CTRL;
  const bool alt = mod & KMOD_ALT;

  for (const Special& s : kSpecials) {
    if (s.sym != sym) continue;
    // With several modifiers down the first test wins: Ctrl+Alt+F1 gives the Alt code.
    if (alt) return s.alt;
    if (ctrl) return s.ctrl;
    if (shift) return s.shift;
    return s.plain;
  }
  for (const KeypadKey& k : kKeypad) {
    if (k.sym != sym) continue;
    if (alt) return std::nullopt;  // Alt + keypad digits composes a code; not modelled
    if (ctrl) return X(k.ctrlScan);
    // True when exactly one of NumLock and Shift is on. Keypad 7 gives '7' with NumLock alone, and
    // the Home code 0x4700 with both or neither.
    bool digits = static_cast<bool>(mod & KMOD_NUM) != shift;
    if (digits) return C(static_cast<std::uint8_t>(k.digit), k.scan);
    return X(k.scan);
  }
  // The period key is kept out of kKeypad because Alt gives it a code, where the digits give none.
  if (sym == SDLK_KP_PERIOD) {
    if (alt || ctrl) return X(0x53);
    bool digits = static_cast<bool>(mod & KMOD_NUM) != shift;
    return digits ? C('.', 0x53) : X(0x53);
  }

  SDL_Keycode key = sym;
  // The position decides when the keycode is no unshifted US character. A Cyrillic letter on the A
  // key has a keycode above 0x7F, becomes 'a' and ends with scan code 0x1E. The range test must
  // come before the cast to char, which would cut a large keycode down to some other character.
  if (key < 0 || key > 0x7F || !FindPrintable(static_cast<char>(key))) key = UsKeycodeAt(scancode);
  // Modifier keys and others without a US character arrive here as SDLK_UNKNOWN, which is 0, and
  // queue nothing.
  if (key <= 0 || key > 0x7F) return std::nullopt;
  const Printable* p = FindPrintable(static_cast<char>(key));
  if (!p) return std::nullopt;

  const bool letter = std::isalpha(static_cast<unsigned char>(p->plain));
  if (alt) return X(p->scan);
  if (ctrl) {
    // Letters become control characters 1 to 26: Ctrl+C is 'c' - 'a' + 1 = 3 with scan code 0x2E,
    // so code() is 0x2E03.
    if (letter) return C(static_cast<std::uint8_t>(p->plain - 'a' + 1), p->scan);
    switch (p->plain) {
      case '[': return C(27, p->scan);
      case '\\': return C(28, p->scan);
      case ']': return C(29, p->scan);
      case '-': return C(31, p->scan);
      // Ctrl+2 stands for the NUL character, so it goes out as an extended code; a character of 0
      // could not be told from one.
      case '2': return X(0x03);
      case '6': return C(30, p->scan);
      case ' ': return C(' ', p->scan);
      default: return std::nullopt;
    }
  }
  bool upper = shift;
  // CapsLock inverts Shift for letters alone: with both on, 'a' stays 'a', while the 1 key with
  // CapsLock still gives '1'.
  if (letter && (mod & KMOD_CAPS)) upper = !upper;
  return C(static_cast<std::uint8_t>(upper ? p->shifted : p->plain), p->scan);
}

}  // namespace pc::sdl
