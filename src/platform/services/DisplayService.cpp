#include "platform/services/DisplayService.h"

#include "platform/board/Board.h"
#include "platform/services/DisplayPicture.h"
#include "platform/services/Frontend.h"

namespace pc {

void Display::presentFrame() {
  // The picture is complete: the display takes it at the next retrace.
  completedAt_ = board_.now();
  board_.advanceTo(board_.vga.nextRetraceStart(board_.now()));
  ++frames_;
  frontend_.present();
  // A real-time frontend may have held the program past the retrace (to
  // start its next frame late, with fresh input) and left the clock where
  // it was: the clock catches up at the program's first call.
  board_.synchroniseAtNextCall();
}

Picture Display::snapshot() const {
  const Vga& vga = board_.vga;
  const PictureSize size = PictureSizeOf(vga);
  std::vector<Rgb8> pixels(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height));
  DrawPicture(
      vga, [](const Rgb8& c) { return c; }, pixels.data(), size.width);
  Picture p;
  p.width = size.width;
  p.height = size.height;
  p.rgb.resize(3 * pixels.size());
  std::uint8_t* out = p.rgb.data();
  for (const Rgb8& c : pixels) {
    *out++ = c.r;
    *out++ = c.g;
    *out++ = c.b;
  }
  return p;
}

}  // namespace pc
