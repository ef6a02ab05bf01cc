#pragma once
// Writes a picture of the display as an 8-bit RGB PNG file.
#include <string>

#include "platform/services/Display.h"

namespace pc {
// False, with the reason in `error`, when the file cannot be written.
bool WritePng(const std::string& path, const Picture& picture, std::string* error);
}  // namespace pc
