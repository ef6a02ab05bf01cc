// Feeds arbitrary bytes to the image decoder as an image resource.
#include <cstdint>
#include <cstdlib>

#include "video/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Keep the pictures small enough for the fuzzer's memory limit: the
  // sizes in the header are taken as they are, up to 32767 x 32767.
  if (size >= 9) {
    int w = data[5] | (data[6] & 0x7F) << 8, h = data[7] | (data[8] & 0x7F) << 8;
    if (std::int64_t(w) * h > (1 << 24)) return 0;
  }
  Image img;
  if (img.LoadFromMemory(data, std::uint32_t(size)) == 1) {
    if (img.width < 0 || img.height < 0) std::abort();
    if (img.width > 0 && img.height > 0 && !img.Pixels()) std::abort();
  } else if (img.Pixels()) {
    std::abort();
  }
  return 0;
}
