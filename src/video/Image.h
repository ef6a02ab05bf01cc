#pragma once
// A picture of the resource archive: 5 bytes the reader ignores, 16-bit
// width and height, and the LZW stream of width x height palette indices,
// row after row, top row first. Index 255 marks transparent pixels in the
// pictures drawn over others.
#include <cstdint>
#include <vector>

constexpr int kImageHeaderBytes = 9;
// The largest picture read, in pixels (4096 x 4096): the real ones are at
// most the screen's 320 x 200.
constexpr int kImageMaxPixels = 4096 * 4096;

class Image {
 public:
  Image() = default;
  ~Image();
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  // Reads the resource name from archiveName and decompresses it into
  // pixels. 1 on success; 0 when the resource is missing or shorter than
  // its header, its sizes are negative or hold more than kImageMaxPixels
  // (Load says so on standard error), there is no memory or the stream is
  // corrupt (pixels then stays null).
  int Load(const char* archiveName, const char* name);
  // The same from a resource already in memory.
  int LoadFromMemory(const std::uint8_t* resource, std::uint32_t size);

  std::uint8_t* Pixels() const { return pixels; }

  std::int16_t width = 0;
  std::int16_t height = 0;

 private:
  void FreePixels();

  std::uint8_t* pixels = nullptr;
  std::uint8_t* data = nullptr;
};

// An image resource for width x height pixels: five zero bytes, the sizes
// and the LZW stream.
std::vector<std::uint8_t> MakeImageResource(int width, int height, const std::uint8_t* pixels);
