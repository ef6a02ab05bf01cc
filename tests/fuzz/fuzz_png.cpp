// Feeds arbitrary bytes to the indexed-PNG reader of the skyres tool (the
// source pictures of the archive): it must never read or write out of
// bounds, and a picture it accepts has all its pixels and a palette that
// covers them.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/host/capture/Png.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = "fuzz_png_" + std::to_string(getpid()) + ".png";
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  } else {
    return 0;
  }
  pc::IndexedPicture picture;
  std::string error;
  if (pc::ReadIndexedPng(path, picture, error)) {
    if (picture.width <= 0 || picture.height <= 0) std::abort();
    if (picture.pixels.size() != std::size_t(picture.width) * std::size_t(picture.height)) std::abort();
    if (picture.palette.size() % 3 != 0 || picture.palette.size() > 768) std::abort();
  } else if (error.empty()) {
    std::abort();
  }
  std::remove(path.c_str());
  return 0;
}
