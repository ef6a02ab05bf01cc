#include "platform/dos/Printable.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace pc {

namespace {

// The length of the well-formed UTF-8 character of two or more bytes that
// starts at text[i], 0 when there is none (or it is a C1 control).
std::size_t Utf8Length(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
  const std::uint8_t lead = byte(i);
  std::size_t n = 0;
  std::uint32_t code = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    n = 2;
    code = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    n = 3;
    code = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    n = 4;
    code = lead & 0x07u;
  } else {
    return 0;
  }
  if (text.size() - i < n) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xC0u) != 0x80u) return 0;
    code = (code << 6) | (byte(i + k) & 0x3Fu);
  }
  // Overlong forms, surrogates, past the last code point, C1 controls.
  static constexpr std::uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < kLeast[n] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF || code <= 0x9F) return 0;
  return n;
}

}  // namespace

std::string Printable(std::string_view text, std::size_t maxLength) {
  std::string out;
  out.reserve(std::min(text.size(), maxLength) + 3);
  std::size_t shown = 0;  // characters so far
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<std::uint8_t>(text[i]);
    std::size_t bytes = 1;  // of the text, for this character
    std::string_view piece;
    char escaped[5];
    if (c >= 0x20 && c < 0x7F) {
      piece = text.substr(i, 1);
    } else if (const std::size_t n = c >= 0x80 ? Utf8Length(text, i) : 0; n > 0) {
      bytes = n;
      piece = text.substr(i, n);
    } else {
      std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned>(c));
      piece = escaped;
    }
    const std::size_t width = piece.size() == bytes ? 1 : piece.size();  // a character, or the four of an escape
    if (shown + width > maxLength) {
      out += "...";
      break;
    }
    out += piece;
    shown += width;
    i += bytes;
  }
  return out;
}

bool HasControlCharacter(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto b = static_cast<std::uint8_t>(c);
    return b < 0x20 || b == 0x7F;
  });
}

}  // namespace pc
