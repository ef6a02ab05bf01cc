// icongen: draws the desktop icon of the programs from the pictures of
// skyrig.res: a square of the sky, the mountains along its foot and the
// trainer's side view across it, written as an RGB PNG of SIZE pixels.
//
//   icongen SKY.png MOUNT.png PLANE.png SIZE OUT.png
//
// The pictures are indexed; entry 255 is transparent. The icon is drawn at
// 128 x 128 and boxed down to SIZE (a divisor of 128), so every size shows
// the same picture.
#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/host/capture/Png.h"

namespace {

constexpr int kCanvas = 128;
constexpr std::uint8_t kTransparent = 255;

int Fail(const std::string& message) {
  std::fprintf(stderr, "icongen: %s\n", message.c_str());
  return 1;
}

struct Canvas {
  std::vector<std::uint8_t> rgb = std::vector<std::uint8_t>(kCanvas * kCanvas * 3, 0);

  // Draws w x h pixels of the picture from (sx, sy) at (dx, dy), enlarged
  // by num / den (nearest pixel), transparent ones left out.
  void draw(const pc::IndexedPicture& p, int sx, int sy, int w, int h, int dx, int dy, int num = 1, int den = 1) {
    for (int y = 0; y < h * num / den; ++y)
      for (int x = 0; x < w * num / den; ++x) {
        const int px = sx + x * den / num, py = sy + y * den / num;
        const int cx = dx + x, cy = dy + y;
        if (px < 0 || py < 0 || px >= p.width || py >= p.height) continue;
        if (cx < 0 || cy < 0 || cx >= kCanvas || cy >= kCanvas) continue;
        const std::uint8_t index = p.pixels[std::size_t(py) * std::size_t(p.width) + std::size_t(px)];
        if (index == kTransparent || std::size_t(index) * 3 + 2 >= p.palette.size()) continue;
        for (int c = 0; c < 3; ++c)
          rgb[(std::size_t(cy) * kCanvas + std::size_t(cx)) * 3 + std::size_t(c)] = p.palette[index * 3u + unsigned(c)];
      }
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: icongen SKY.png MOUNT.png PLANE.png SIZE OUT.png\n");
    return 1;
  }
  int size = 0;
  const std::string sizeText = argv[4];
  auto [end, ec] = std::from_chars(sizeText.data(), sizeText.data() + sizeText.size(), size);
  if (ec != std::errc() || end != sizeText.data() + sizeText.size() || size < 1 || size > kCanvas ||
      kCanvas % size != 0)
    return Fail("SIZE must divide " + std::to_string(kCanvas));

  pc::IndexedPicture sky, mount, plane;
  std::string error;
  if (!pc::ReadIndexedPng(argv[1], sky, error) || !pc::ReadIndexedPng(argv[2], mount, error) ||
      !pc::ReadIndexedPng(argv[3], plane, error))
    return Fail(error);

  Canvas canvas;
  // The sky's middle, the mountains' left end standing on the foot, the
  // airplane climbing out above them at half again its size.
  canvas.draw(sky, (sky.width - kCanvas) / 2, (sky.height - kCanvas) / 2, kCanvas, kCanvas, 0, 0);
  canvas.draw(mount, 0, 0, kCanvas, mount.height, 0, kCanvas - mount.height);
  const int drawnWidth = plane.width * 3 / 2;
  canvas.draw(plane, 0, 0, plane.width, plane.height, (kCanvas - drawnWidth) / 2, 36, 3, 2);

  pc::Picture icon;
  icon.width = icon.height = size;
  icon.rgb.assign(std::size_t(size) * std::size_t(size) * 3, 0);
  const int box = kCanvas / size;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      for (int c = 0; c < 3; ++c) {
        int sum = 0;
        for (int j = 0; j < box; ++j)
          for (int i = 0; i < box; ++i)
            sum += canvas.rgb[(std::size_t(y * box + j) * kCanvas + std::size_t(x * box + i)) * 3 + std::size_t(c)];
        icon.rgb[(std::size_t(y) * std::size_t(size) + std::size_t(x)) * 3 + std::size_t(c)] =
            std::uint8_t((sum + box * box / 2) / (box * box));
      }
  if (!pc::WritePng(argv[5], icon, &error)) return Fail(error);
  return 0;
}
