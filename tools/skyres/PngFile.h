#pragma once
// Indexed (palette) PNG pictures for skyres.
#include <cstdint>
#include <string>
#include <vector>

struct IndexedPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;   // width x height indices, top row first
  std::vector<std::uint8_t> palette;  // 3 bytes (8-bit red, green, blue) per entry
};

// Reads an indexed PNG. On failure returns false and says why in error.
bool ReadIndexedPng(const std::string& fileName, IndexedPicture& picture, std::string& error);
// Writes an indexed PNG with 8 bits per pixel and a palette of up to 256 entries.
bool WriteIndexedPng(const std::string& fileName, const IndexedPicture& picture, std::string& error);
