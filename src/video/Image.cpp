/*
 * Turns an archive resource into a picture's palette indices, and builds such resources from raw
 * pixels. Load fetches the bytes into a temporary buffer and hands them to LoadFromMemory, which
 * checks the header before it decodes the LZW stream. A failed load also drops the picture held
 * before.
 */
#include "video/Image.h"

#include <cstdio>
#include <new>

#include "video/Lzw.h"
#include "video/LzwEncoder.h"
#include "video/ResourceFile.h"

Image::~Image() {
  FreePixels();
  delete[] data;
}

void Image::FreePixels() {
  delete[] pixels;
  pixels = nullptr;
}

int Image::LoadFromMemory(const std::uint8_t* resource, std::uint32_t size) {
  FreePixels();
  width = height = 0;
  if (size < std::uint32_t(kImageHeaderBytes)) return 0;
  // Sizes are stored low byte first: 0x40 then 0x01 gives 0x0140 = 320.
  std::int16_t w = std::int16_t(std::uint16_t(resource[5] | resource[6] << 8));
  std::int16_t h = std::int16_t(std::uint16_t(resource[7] | resource[8] << 8));
  // A negative size cannot describe a picture; its product could still
  // look positive, so it is refused before anything is allocated.
  if (w < 0 || h < 0) return 0;
  if (std::int64_t(w) * h > kImageMaxPixels) return 0;
  std::size_t count = std::size_t(w) * std::size_t(h);
  // Cleared first: a stream that ends before width x height pixels leaves
  // the rest of the picture in colour 0.
  pixels = new (std::nothrow) std::uint8_t[count > 0 ? count : 1]();
  if (!pixels) return 0;
  int result = LzwDecode(resource + kImageHeaderBytes, size - kImageHeaderBytes, pixels, count);
  if (result != kLzwOk) {
    FreePixels();
    return 0;
  }
  // Set only once decoding has succeeded, so a failed load leaves both sizes 0 beside null pixels.
  width = w;
  height = h;
  return 1;
}

int Image::Load(const char* archiveName, const char* name) {
  ResourceFile archive;
  std::uint32_t size = 0;
  data = archive.Read(archiveName, name, &size);
  if (!data) {
    FreePixels();
    width = height = 0;
    return 0;
  }
  int ok = LoadFromMemory(data, size);
  if (!ok && size >= std::uint32_t(kImageHeaderBytes)) {
    // Read again from the header, since the failed call left width and height at 0. Here they are
    // unsigned: 0x8000 or more is a size refused as negative, which gets no message.
    const int w = data[5] | data[6] << 8, h = data[7] | data[8] << 8;
    if (w < 0x8000 && h < 0x8000 && std::int64_t(w) * h > kImageMaxPixels)
      std::fprintf(stderr, "%s: the picture \"%s\" of %d x %d pixels is larger than the limit of %d pixels\n",
                   archiveName, name, w, h, kImageMaxPixels);
  }
  delete[] data;
  // Nulled so that the destructor does not free the buffer a second time.
  data = nullptr;
  return ok;
}

std::vector<std::uint8_t> MakeImageResource(int width, int height, const std::uint8_t* pixels) {
  std::vector<std::uint8_t> out(kImageHeaderBytes, 0);
  out[5] = std::uint8_t(width);
  out[6] = std::uint8_t(unsigned(width) >> 8);
  out[7] = std::uint8_t(height);
  out[8] = std::uint8_t(unsigned(height) >> 8);
  // A negative size counts as 0, which gives the encoder a pixel count of 0.
  std::vector<std::uint8_t> stream =
      LzwEncode(pixels, std::size_t(width > 0 ? width : 0) * std::size_t(height > 0 ? height : 0));
  out.insert(out.end(), stream.begin(), stream.end());
  return out;
}
