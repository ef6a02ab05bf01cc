#pragma once
// The 768-byte palette resource (6-bit red, green, blue for 256 entries)
// kept as a GIMP palette text file (8-bit components) for editing.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The largest .gpl file read: 256 lines of three numbers and a name, with
// room for comments.
constexpr std::size_t kMaxPaletteFileBytes = 64 * 1024;

// Reads a .gpl file of exactly 256 colours into 768 bytes of 6-bit values.
// A file that is not a regular file (not waited on) or is larger than
// kMaxPaletteFileBytes is refused before it is read.
bool ReadGimpPalette(const std::string& fileName, std::vector<std::uint8_t>& palette, std::string& error);
// 6-bit to 8-bit and back; the pair round-trips every 6-bit value.
std::uint8_t SixToEight(std::uint8_t v);
std::uint8_t EightToSix(std::uint8_t v);
