/*
 * Reads a console font and takes its glyph size for text layout.
 */
#include "Font.h"

bool Font::Load(const std::string& path) {
  std::string error;
  if (!ReadConsoleFont(path, psf, error)) return false;
  w = psf.width;
  h = psf.height;
  return true;
}
