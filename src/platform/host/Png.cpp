/*
 * Writes a Picture's packed RGB bytes to a file through libpng. libpng reports errors by calling
 * back and expecting a jump, so the handler stores the message in a string owned by WritePng and
 * jumps to its setjmp, after which both outcomes share one cleanup path.
 */
#include "platform/host/Png.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace pc {

namespace {
// libpng requires that this does not return. The message is copied first, since the jump abandons
// libpng's call.
void OnPngError(png_structp png, png_const_charp message) {
  auto* error = static_cast<std::string*>(png_get_error_ptr(png));
  if (error) *error = message;
  png_longjmp(png, 1);
}
// Replaces libpng's default, which prints warnings to standard error.
void OnPngWarning(png_structp, png_const_charp) {}
}  // namespace

bool WritePng(const std::string& path, const Picture& picture, std::string* error) {
  std::string problem;
  // Three bytes a pixel with no row padding: 320 x 200 needs exactly 192000 bytes.
  if (picture.width <= 0 || picture.height <= 0 ||
      picture.rgb.size() != static_cast<std::size_t>(3 * picture.width * picture.height)) {
    if (error) *error = path + ": no picture to write";
    return false;
  }
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    if (error) *error = path + ": " + std::strerror(errno);
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &problem, OnPngError, OnPngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // Built before setjmp, so a jump back does not skip its construction or its destructor.
  std::vector<png_bytep> rows(static_cast<std::size_t>(picture.height));
  // volatile: it is read after a longjmp out of libpng.
  volatile bool ok = png && info;
  if (ok && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    for (int y = 0; y < picture.height; ++y)
      rows[static_cast<std::size_t>(y)] =
          const_cast<png_bytep>(picture.rgb.data() + static_cast<std::size_t>(3 * picture.width * y));
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  } else {
    ok = false;
  }
  if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
  // fclose flushes buffered bytes, so a full disk may show only here. An earlier libpng message
  // takes precedence.
  if (std::fclose(file) != 0 && ok) {
    ok = false;
    problem = std::strerror(errno);
  }
  if (!ok && error) *error = path + ": " + (problem.empty() ? "cannot write the PNG" : problem);
  return ok;
}

}  // namespace pc
