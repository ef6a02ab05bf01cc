/*
 * Reads and writes palette PNGs through libpng, with one byte per pixel in memory. Both functions
 * open the file, create the libpng structs, set a jump point and then run the calls that may fail.
 * An error inside libpng goes through OnPngError, which stores the text in the function's pngError
 * and jumps back to that point, where the structs are destroyed and false is returned.
 */
#include "PngFile.h"

#include <cstdio>
#include <memory>

#include <png.h>

namespace {

// Closes the file on every return path, including the one taken after a jump out of libpng.
struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// libpng requires that an error handler does not return, hence the jump. The message is copied
// first, into the string registered when the struct was created.
void OnPngError(png_structp png, png_const_charp message) {
  auto* error = static_cast<std::string*>(png_get_error_ptr(png));
  *error = message;
  png_longjmp(png, 1);
}
void OnPngWarning(png_structp, png_const_charp) {}

}  // namespace

bool ReadIndexedPng(const std::string& fileName, IndexedPicture& picture, std::string& error) {
  File f(std::fopen(fileName.c_str(), "rb"));
  if (!f) {
    error = "cannot open " + fileName;
    return false;
  }
  std::uint8_t signature[8];
  // These 8 bytes are consumed here, so libpng is told below to skip them.
  if (std::fread(signature, 1, 8, f.get()) != 8 || png_sig_cmp(signature, 0, 8) != 0) {
    error = fileName + " is not a PNG file";
    return false;
  }
  std::string pngError;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &pngError, OnPngError, OnPngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // One test covers both creation failures, as info stays null when png is null.
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    error = "out of memory";
    return false;
  }
  std::vector<png_bytep> rows;
  // Everything that must survive a longjmp lives outside this block.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    error = fileName + ": " + pngError;
    return false;
  }
  png_init_io(png, f.get());
  png_set_sig_bytes(png, 8);
  png_read_info(png, info);
  int colorType = png_get_color_type(png, info);
  int depth = png_get_bit_depth(png, info);
  if (colorType != PNG_COLOR_TYPE_PALETTE) {
    png_destroy_read_struct(&png, &info, nullptr);
    error = fileName + " is not an indexed (palette) picture";
    return false;
  }
  // Spreads 1, 2 or 4-bit indices to a byte each: a 10-pixel row at 4 bits is 5 bytes in the file
  // but 10 here. It must be set before png_read_update_info, and the row pointers below rely on
  // it.
  if (depth < 8) png_set_packing(png);
  png_read_update_info(png, info);
  picture.width = int(png_get_image_width(png, info));
  picture.height = int(png_get_image_height(png, info));
  // Checked before the pixel buffer is allocated from these sizes.
  if (picture.width > 32767 || picture.height > 32767) {
    png_destroy_read_struct(&png, &info, nullptr);
    error = fileName + " is larger than 32767 pixels on a side";
    return false;
  }
  picture.pixels.assign(std::size_t(picture.width) * picture.height, 0);
  rows.resize(picture.height);
  // Rows point straight into pixels, so libpng decodes in place and pixels must not be resized
  // until reading ends.
  for (int y = 0; y < picture.height; ++y) rows[y] = picture.pixels.data() + std::size_t(y) * picture.width;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_colorp colours = nullptr;
  int count = 0;
  picture.palette.clear();
  if (png_get_PLTE(png, info, &colours, &count))
    for (int i = 0; i < count; ++i) picture.palette.insert(picture.palette.end(), {colours[i].red, colours[i].green, colours[i].blue});
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

bool WriteIndexedPng(const std::string& fileName, const IndexedPicture& picture, std::string& error) {
  File f(std::fopen(fileName.c_str(), "wb"));
  if (!f) {
    error = "cannot create " + fileName;
    return false;
  }
  std::string pngError;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &pngError, OnPngError, OnPngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    error = "out of memory";
    return false;
  }
  // Whole entries only: one or two bytes left over at the end of the palette are dropped.
  std::vector<png_color> colours(picture.palette.size() / 3);
  std::vector<png_const_bytep> rows(picture.height);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    error = fileName + ": " + pngError;
    return false;
  }
  png_init_io(png, f.get());
  png_set_IHDR(png, info, picture.width, picture.height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  for (std::size_t i = 0; i < colours.size(); ++i)
    colours[i] = {picture.palette[3 * i], picture.palette[3 * i + 1], picture.palette[3 * i + 2]};
  png_set_PLTE(png, info, colours.data(), int(colours.size()));
  png_write_info(png, info);
  // The picture must hold at least width x height indices, since nothing here checks it.
  for (int y = 0; y < picture.height; ++y) rows[y] = picture.pixels.data() + std::size_t(y) * picture.width;
  // libpng's parameter type lacks const, but the rows are only read.
  png_write_image(png, const_cast<png_bytepp>(rows.data()));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}
