#pragma once
// The BIOS key buffer: 15 keys, each a 16-bit code, scan code in the high
// byte and character in the low byte (0 for an extended key).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pc {

using KeyCode = std::uint16_t;

constexpr KeyCode MakeKey(int scan, int character) {
  return static_cast<KeyCode>(((scan & 0xFF) << 8) | (character & 0xFF));
}

// The code of a key by its script name (Esc Enter Space Tab Backspace Up
// Down Left Right Home End PgUp PgDn Ins Del F1..F12 KP5) or of one
// printable character; nothing for an unknown name.
std::optional<KeyCode> KeyCodeForName(std::string_view name);
// The script name that gives exactly this code, if there is one ("#", which
// starts a script's comment, has none).
std::optional<std::string> KeyNameForCode(KeyCode code);

class Keyboard {
 public:
  static constexpr std::size_t kCapacity = 15;

  // False (and the key lost, as the BIOS beeps) when the buffer is full.
  bool push(KeyCode code);
  bool empty() const { return count_ == 0; }
  std::size_t size() const { return count_; }
  KeyCode peek() const { return buffer_[head_]; }
  KeyCode pop();
  void clear() { head_ = count_ = 0; }

 private:
  std::array<KeyCode, kCapacity> buffer_{};
  std::size_t head_ = 0;
  std::size_t count_ = 0;
};

}  // namespace pc
