#pragma once
// The keyboard as the BIOS queues it: a host key (SDL keycode, scancode and
// modifiers) becomes the BIOS key code a US keyboard would give, the
// character in the low byte and the scan code in the high byte; extended keys
// (cursor block, function keys, the keypad's 5 with NumLock off) have
// character 0, so getch delivers them as 0 followed by the scan code.
#include <SDL2/SDL_keyboard.h>

#include <cstdint>
#include <optional>

namespace pc::sdl {

struct BiosKey {
  std::uint8_t ascii = 0;
  std::uint8_t scan = 0;
  std::uint16_t code() const { return static_cast<std::uint16_t>(scan << 8 | ascii); }
  bool operator==(const BiosKey&) const = default;
};

// The BIOS code for a key press, or nothing for keys the BIOS does not queue
// (modifiers alone, NumLock, keys without a PC counterpart). Keycodes of a
// non-Latin host layout fall back to the key's US position (the scancode).
std::optional<BiosKey> BiosKeyFor(SDL_Keycode sym, SDL_Scancode scancode, std::uint16_t mod);

}  // namespace pc::sdl
