#pragma once
// Text from outside (a file's name, a word of an input script, an
// environment variable) made safe and short for a message on the terminal.
#include <cstddef>
#include <string>
#include <string_view>

namespace pc {

// How many characters of outside text a message shows at most: a piece of
// it (a name, a word), and a whole message made with such pieces (a folder,
// a file's name and why it cannot be written).
inline constexpr std::size_t kPrintableLength = 200;
inline constexpr std::size_t kPrintableMessageLength = 4 * kPrintableLength;

// The text as it is, but with every byte that could drive the terminal
// escaped: control characters (below 32, DEL, and the C1 controls
// U+0080..U+009F) and bytes that are not well-formed UTF-8 become "\xNN",
// one for each byte. Printable ASCII and other UTF-8 characters stay.
// Longer than `maxLength` characters (an escape counts its four), it is cut
// before the character that would pass it and ends in "...", never inside
// an escape or a character.
std::string Printable(std::string_view text, std::size_t maxLength = kPrintableLength);

// Whether the text holds an ASCII control character (below 32, or DEL).
bool HasControlCharacter(std::string_view text);

}  // namespace pc
