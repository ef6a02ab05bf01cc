#include "video/Sprite.h"

#include <new>

#include "platform/dos/Display.h"
#include "video/Blocks.h"

namespace {
constexpr int kMargin = 4;
}

Sprite::Sprite(int w, int h, int key, const std::uint8_t* image, std::uint8_t* surface, int buffered)
    : target(surface),
      useBuffer(static_cast<std::int16_t>(buffered)),
      width(static_cast<std::int16_t>(w + 2 * kMargin)),
      height(static_cast<std::int16_t>(h + 2 * kMargin)),
      keyColour(static_cast<std::int16_t>(key)) {
  // A size that is not positive, a padded size that does not fit its 16-bit
  // field, or a store larger than 16 bits can count, leaves the sprite
  // without stores (ok = 0), as a failed allocation does. (A width whose
  // padded size wrapped to a small number would copy whole image rows
  // into rows of the wrapped width.)
  if (w < 0 || h < 0 || width <= 0 || height <= 0) return;
  if (w + 2 * kMargin != width || h + 2 * kMargin != height) return;
  const long size = static_cast<long>(width) * height;
  if (size > 0xFFFF) return;
  pixels = new (std::nothrow) std::uint8_t[size];
  saveBuffer = new (std::nothrow) std::uint8_t[size];
  if (!pixels || !saveBuffer) {
    delete[] pixels;
    delete[] saveBuffer;
    pixels = saveBuffer = nullptr;
    return;
  }
  ok = 1;
  FillBlock(pixels, keyColour, static_cast<std::uint16_t>(size));
  if (image)
    for (int r = 0; r < h; ++r)
      CopyBlock(pixels + (r + kMargin) * width + kMargin, image + r * w, static_cast<std::uint16_t>(w));
}

Sprite::~Sprite() {
  delete[] pixels;
  delete[] saveBuffer;
}

std::uint8_t* Sprite::Surface() const { return target ? target : pc::DisplayMemory(); }

void Sprite::Draw(int x, int y) {
  const int W = width, H = height;
  savedX = savedY = -1;
  int px = x - kMargin, py = y - kMargin;
  int vw = W, vh = H;
  int sx = 0, sy = 0;
  int bx = px, by = py;
  if (px < 0) {
    vw += px;
    sx = -px;
    px = 0;
    bx = 0;
  }
  if (px + W >= kSurfaceWidth) {
    vw -= px + W - (kSurfaceWidth - 1);
    bx = kSurfaceWidth - 1 - W;
  }
  if (py < 0) {
    vh += py;
    sy = -py;
    py = 0;
    by = 0;
  }
  if (py + H >= kSurfaceHeight) {
    vh -= py + H - (kSurfaceHeight - 1);
    by = kSurfaceHeight - 1 - H;
  }
  if (vw <= 0 || vh <= 0 || px >= kSurfaceWidth || py >= kSurfaceHeight || !ok) return;
  // A sprite wider or taller than the screen has no place for its whole
  // saved block; it is not drawn.
  if (bx < 0 || by < 0) return;

  std::uint8_t* surface = Surface();
  for (int r = 0; r < H; ++r)
    CopyBlock(saveBuffer + r * W, surface + (by + r) * kSurfaceWidth + bx, static_cast<std::uint16_t>(W));
  const auto key = static_cast<std::uint8_t>(keyColour);
  for (int r = 0; r < vh; ++r) {
    const std::uint8_t* src = pixels + (sy + r) * W + sx;
    std::uint8_t* dst = surface + (py + r) * kSurfaceWidth + px;
    for (int c = 0; c < vw; ++c)
      if (src[c] != key) dst[c] = src[c];
  }
  if (useBuffer == 1) {
    std::uint8_t* display = pc::DisplayMemory();
    if (display != surface)
      for (int r = 0; r < vh; ++r) {
        const int o = (py + r) * kSurfaceWidth + px;
        CopyBlock(display + o, surface + o, static_cast<std::uint16_t>(vw));
      }
  }
  savedX = static_cast<std::int16_t>(bx);
  savedY = static_cast<std::int16_t>(by);
}

void Sprite::Restore() {
  if (savedX == -1 || !ok) return;
  std::uint8_t* surface = Surface();
  for (int r = 0; r < height; ++r)
    CopyBlock(surface + (savedY + r) * kSurfaceWidth + savedX, saveBuffer + r * width,
              static_cast<std::uint16_t>(width));
}
