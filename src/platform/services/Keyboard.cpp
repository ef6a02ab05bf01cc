/*
 * Translates between key names and 16-bit key codes, and queues keys in a fixed ring buffer. Names
 * are looked up in one table first, then taken as a single printable character whose scan code
 * ScanOf works out. push adds behind the newest key and pop takes the oldest.
 */
#include "platform/services/Keyboard.h"

#include <cstring>

namespace pc {

namespace {
struct NamedKey {
  const char* name;
  int scan;
  int character;
};

constexpr NamedKey kNamedKeys[] = {
    {"Esc", 0x01, 27}, {"Enter", 0x1C, 13}, {"Space", 0x39, 32}, {"Tab", 0x0F, 9}, {"Backspace", 0x0E, 8},
    {"Up", 72, 0},     {"Down", 80, 0},     {"Left", 75, 0},     {"Right", 77, 0}, {"Home", 71, 0},
    {"End", 79, 0},    {"PgUp", 73, 0},     {"PgDn", 81, 0},     {"Ins", 82, 0},   {"Del", 83, 0},
    {"F1", 59, 0},     {"F2", 60, 0},       {"F3", 61, 0},       {"F4", 62, 0},    {"F5", 63, 0},
    {"F6", 64, 0},     {"F7", 65, 0},       {"F8", 66, 0},       {"F9", 67, 0},    {"F10", 68, 0},
    {"F11", 133, 0},   {"F12", 134, 0},     {"KP5", 76, 0},
};

// Scan codes of the US layout for the printable characters; the shifted
// character of a key shares its scan code.
int ScanOf(char c) {
  static const char* const rows[] = {"1234567890-=", "qwertyuiop[]", "asdfghjkl;'`", "\\zxcvbnm,./"};
  static const char* const shifted[] = {"!@#$%^&*()_+", "QWERTYUIOP{}", "ASDFGHJKL:\"~", "|ZXCVBNM<>?"};
  // The scan code of each row's first key; the others count up from it, so "e", third in its row,
  // is 0x10 + 2 = 0x12.
  static const int first[] = {0x02, 0x10, 0x1E, 0x2B};
  if (c == ' ') return 0x39;
  for (int r = 0; r < 4; ++r) {
    const char* p = std::strchr(rows[r], c);
    if (!p) p = std::strchr(shifted[r], c) ? rows[r] + (std::strchr(shifted[r], c) - shifted[r]) : nullptr;
    // strchr also finds the terminator, so a zero character needs its own test.
    if (p && c != '\0') return first[r] + static_cast<int>(p - rows[r]);
  }
  return 0;
}
}  // namespace

std::optional<KeyCode> KeyCodeForName(std::string_view name) {
  for (const NamedKey& k : kNamedKeys)
    if (name == k.name) return MakeKey(k.scan, k.character);
  if (name.size() == 1 && name[0] > ' ' && name[0] < 0x7F) return MakeKey(ScanOf(name[0]), name[0]);
  return std::nullopt;
}

std::optional<std::string> KeyNameForCode(KeyCode code) {
  for (const NamedKey& k : kNamedKeys)
    if (MakeKey(k.scan, k.character) == code) return std::string(k.name);
  const char c = static_cast<char>(code & 0xFF);
  // Translating back checks the scan code too: 0x0231 gives "1", but 0x4F31, the same character
  // under another scan code, has no name.
  if (c > ' ' && c < 0x7F && c != '#' && KeyCodeForName(std::string_view(&c, 1)) == code) return std::string(1, c);
  return std::nullopt;
}

bool Keyboard::push(KeyCode code) {
  if (count_ == kCapacity) return false;
  // The first free place, wrapping round: head 13 with 4 keys held gives 17 % 15 = 2.
  buffer_[(head_ + count_) % kCapacity] = code;
  ++count_;
  return true;
}

KeyCode Keyboard::pop() {
  if (count_ == 0) return 0;
  KeyCode code = buffer_[head_];
  head_ = (head_ + 1) % kCapacity;
  --count_;
  return code;
}

}  // namespace pc
