// Feeds arbitrary bytes to the image decoder as an image resource, from
// memory and through an archive that holds it (Image::Load): neither may
// read or write out of bounds, and an image is either whole or empty.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "video/Image.h"

namespace {

void Check(const Image& img, int loaded) {
  if (loaded == 1) {
    if (img.width < 0 || img.height < 0) std::abort();
    if (std::int64_t(img.width) * img.height > kImageMaxPixels) std::abort();
    if (img.width > 0 && img.height > 0 && !img.Pixels()) std::abort();
  } else if (img.Pixels()) {
    std::abort();
  }
}

void PutU32(std::FILE* f, std::uint32_t v) {
  const std::uint8_t b[4] = {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)};
  std::fwrite(b, 1, 4, f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  {
    Image img;
    Check(img, img.LoadFromMemory(data, std::uint32_t(size)));
  }
  // The same bytes as the one entry "pic" of an archive.
  static const std::string archive = "fuzz_image_" + std::to_string(getpid()) + ".res";
  std::FILE* f = std::fopen(archive.c_str(), "wb");
  if (!f) return 0;
  const std::uint8_t count[2] = {1, 0};
  std::fwrite(count, 1, 2, f);
  char name[24] = "pic";
  std::fwrite(name, 1, sizeof name, f);
  PutU32(f, std::uint32_t(size));
  PutU32(f, 0);
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  Image img;
  Check(img, img.Load(archive.c_str(), "pic"));
  std::remove(archive.c_str());
  return 0;
}
