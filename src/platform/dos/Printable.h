#pragma once
// Text from outside (a file's name, a word of an input script) made safe
// for a message on the terminal.
#include <string>
#include <string_view>

namespace pc {

// The text as it is, but with every byte that could drive the terminal
// escaped: control characters (below 32, DEL, and the C1 controls
// U+0080..U+009F) and bytes that are not well-formed UTF-8 become "\xNN",
// one for each byte. Printable ASCII and other UTF-8 characters stay.
std::string Printable(std::string_view text);

}  // namespace pc
