#pragma once
// The BIOS video and display services the screen code uses, gathered in
// one place: the virtual PC's own headers where they exist.
#include <cstdint>

#include "platform/Bios.h"
#if __has_include("platform/Display.h")
#include "platform/Display.h"
#endif

namespace pc {
void BiosSetVideoMode(int mode);
int BiosGetVideoMode();
void BiosSetCursor(int page, int row, int column);
void BiosWriteCharAttr(unsigned char ch, int page, int attribute, int count);
std::uint8_t* DisplayMemory();
void PresentFrame();
}  // namespace pc
