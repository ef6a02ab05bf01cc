/*
 * Turns the text of a GIMP palette into 6-bit colour bytes and holds the rounding conversions
 * between 6-bit and 8-bit components. The reader checks the file status and the first line, then
 * converts line by line, and accepts the result only at exactly 256 colours.
 */
#include "Palette.h"

#include <sstream>

#include "platform/dos/Files.h"

// Adding half the divisor rounds to nearest: 32 becomes (8160 + 31) / 63 = 130, and EightToSix
// turns 130 back into 32.
std::uint8_t SixToEight(std::uint8_t v) { return std::uint8_t((v * 255 + 31) / 63); }
std::uint8_t EightToSix(std::uint8_t v) { return std::uint8_t((v * 63 + 127) / 255); }

bool ReadGimpPalette(const std::string& fileName, std::vector<std::uint8_t>& palette, std::string& error) {
  std::string text;
  const pc::FileReadStatus status = pc::ReadWholeFile(fileName, kMaxPaletteFileBytes, text);
  if (status == pc::FileReadStatus::CannotOpen) {
    error = "cannot open " + fileName;
    return false;
  }
  if (status != pc::FileReadStatus::Ok) {
    error = fileName + ": " + pc::FileReadProblem(status, kMaxPaletteFileBytes, "a palette file");
    return false;
  }
  std::istringstream in(std::move(text));
  std::string line;
  if (!std::getline(in, line) || line.rfind("GIMP Palette", 0) != 0) {
    error = fileName + " is not a GIMP palette (first line must be \"GIMP Palette\")";
    return false;
  }
  // From here on a failure can leave the caller's palette partly filled.
  palette.clear();
  int lineNumber = 1;
  while (std::getline(in, line)) {
    ++lineNumber;
    if (line.empty() || line[0] == '#' || line.rfind("Name:", 0) == 0 || line.rfind("Columns:", 0) == 0) continue;
    std::istringstream fields(line);
    int r, g, b;
    // Extraction stops after the third number, so a colour name behind it is ignored. The range is
    // checked before the narrowing cast below, which would wrap 256 to 0.
    if (!(fields >> r >> g >> b) || r < 0 || r > 255 || g < 0 || g > 255 || b < 0 || b > 255) {
      error = fileName + ":" + std::to_string(lineNumber) + ": expected three values 0 to 255";
      return false;
    }
    for (int v : {r, g, b}) palette.push_back(EightToSix(std::uint8_t(v)));
  }
  if (palette.size() != 768) {
    error = fileName + " holds " + std::to_string(palette.size() / 3) + " colours, not 256";
    return false;
  }
  return true;
}
