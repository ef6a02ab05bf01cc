// Feeds arbitrary bytes to the skyres tool's GIMP palette reader: it must
// never read or write out of bounds, and a palette it accepts is 256 colours
// of 6-bit components.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Palette.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = "fuzz_palette_" + std::to_string(getpid()) + ".gpl";
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  } else {
    return 0;
  }
  std::vector<std::uint8_t> palette;
  std::string error;
  if (ReadGimpPalette(path, palette, error)) {
    if (palette.size() != 768) std::abort();
    for (std::uint8_t v : palette)
      if (v > 63) std::abort();
  } else if (error.empty()) {
    std::abort();
  }
  std::remove(path.c_str());
  return 0;
}
