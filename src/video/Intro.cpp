#include "video/Intro.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "platform/dos/Bios.h"
#include "platform/dos/Conio.h"
#include "platform/dos/Display.h"
#include "video/Backdrop.h"
#include "video/Blocks.h"
#include "video/Image.h"
#include "video/Screen.h"
#include "video/Sprite.h"

namespace {

constexpr int kLogoWidth = 200;
constexpr int kLogoHeight = 128;
constexpr int kLogoPixels = kLogoWidth * kLogoHeight;  // 25600
constexpr int kLogoLeft = 60;
constexpr int kLogoTop = 30;
constexpr int kPlaneWidth = 80;
constexpr int kPlaneHeight = 16;
constexpr int kBannerWidth = 100;
constexpr int kBannerHeight = 400;
constexpr int kBannerLeft = kPlateLeft + 4;
constexpr int kBannerTop = kPlateTop + 4;
constexpr int kBannerColour0 = 6;
constexpr int kBannerColour1 = 106;
constexpr int kHorizonRow = 120;
constexpr int kFullVolume = 63;

// Numbers from 0 to 32767: a linear congruential generator, the high bits
// of its 32-bit state.
class Random {
 public:
  explicit Random(std::uint32_t seed) : state_(seed) {}
  int Next() {
    state_ = state_ * 1103515245u + 12345u;
    return static_cast<int>((state_ >> 16) & 0x7FFFu);
  }

 private:
  std::uint32_t state_;
};

// An image's pixels as the block of w x h bytes the sequence reads; a
// picture smaller than that is made up with `fill` (which the sequence
// never draws), so no read goes past what was loaded.
std::vector<std::uint8_t> Fitted(const Image& image, int w, int h, std::uint8_t fill) {
  std::vector<std::uint8_t> block(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), fill);
  if (image.Pixels() && image.width > 0 && image.height > 0) {
    const std::size_t have = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
    std::memcpy(block.data(), image.Pixels(), std::min(have, block.size()));
  }
  return block;
}

// Step i of n of a fly-past is done: the picture is marked complete each
// time the steps cross one of kFlyPastRetraces even shares of the way, so
// the fly-past takes that many retraces whatever its number of steps.
void PaceFlyPast(int i, int n) {
  if ((i + 1) * kFlyPastRetraces / n != i * kFlyPastRetraces / n) pc::PresentFrame();
}

void SetVolume(const IntroSound& sound, int level) {
  for (int c = 1; c <= 3; ++c) sound.carrierVolume(c, level);
}

// The level rise and fall of the run-ups and fades: one volume step on
// every step whose bit 2 is set.
void RaiseLevel(const IntroSound& sound, int e, int& level) {
  if (level < kFullVolume && (e & 4)) {
    SetVolume(sound, level);
    ++level;
  }
}
void LowerLevel(const IntroSound& sound, int e, int& level) {
  if (level > 0 && (e & 4)) {
    SetVolume(sound, level);
    --level;
  }
}

void DisplayToBuffer() { std::memcpy(screen.graphBuffer, pc::DisplayMemory(), kSurfaceBytes); }

// The flying field as the frame loop draws it for a horizon at row 120.
void DrawField(const IntroPictures& pictures) {
  std::uint8_t* gb = screen.graphBuffer;
  screen.Clear(0);
  for (int y = kHorizonRow; y < kSurfaceHeight; ++y)
    FillBlock(gb + y * kSurfaceWidth + kBackdropLeft, kGroundColour, kBackdropWidth);
  for (int k = 0; k <= 112; ++k)
    CopyBlock(gb + (kHorizonRow - k) * kSurfaceWidth + kBackdropLeft, pictures.sky + k * kSurfaceWidth, kBackdropWidth);
  for (int r = 0; r <= 64; ++r)
    CopyBlock(gb + (70 + r) * kSurfaceWidth + kBackdropLeft, pictures.backdrop + r * kSurfaceWidth, kBackdropWidth);
}

// The logo builds up at random positions straight on the display; the
// graph buffer's first 25600 bytes mark the positions not yet visited.
// False when the user asked the program to end on the way.
bool DissolveLogo(const std::uint8_t* logo) {
  std::uint8_t* mask = screen.graphBuffer;
  screen.Clear(1);
  Random random(pc::BiosTicks());
  std::uint8_t* display = pc::DisplayMemory();
  int visited = 0;
  while (visited < kLogoPixels) {
    const int r1 = random.Next();
    const int r2 = random.Next();
    const int row = r1 * kLogoHeight / 32768;
    const int column = r2 * kLogoWidth / 32768;
    const int i = row * kLogoWidth + column;
    if (!mask[i]) continue;
    mask[i] = 0;
    ++visited;
    if (logo[i] != kTransparent) display[(kLogoTop + row) * kSurfaceWidth + kLogoLeft + column] = logo[i];
    if (visited % kDissolvePerRetrace == 0 || visited == kLogoPixels) {
      pc::PresentFrame();
      if (pc::CloseRequested()) return false;
    }
  }
  return true;
}

// The user asked the program to end during the sequence: the engine stops
// and the sequence ends there, its flight ended by the close request's Esc.
const char* Closed(const IntroSound& sound) {
  sound.engineStop();
  SetVolume(sound, kFullVolume);
  return nullptr;
}

void CopySquare(std::uint8_t* dst, const std::uint8_t* src) {
  for (int r = 0; r < kPlateSize; ++r) {
    const int o = (kPlateTop + r) * kSurfaceWidth + kPlateLeft;
    CopyBlock(dst + o, src + o, kPlateSize);
  }
}
void PlateIntoBuffer(const std::uint8_t* plate) {
  for (int r = 0; r < kPlateSize; ++r)
    CopyBlock(screen.graphBuffer + (kPlateTop + r) * kSurfaceWidth + kPlateLeft, plate + r * kPlateSize, kPlateSize);
}

}  // namespace

void MapPlateColours(const std::uint8_t* plate, PlateColours& colours) {
  std::fill(std::begin(colours.map), std::end(colours.map), std::uint16_t{0});
  palette.ReadDac();
  palette.CopyOut(colours.full);
  palette.CopyOut(colours.dim);
  int s = kFirstPlateSlot;
  for (int i = 0; i < kPlateSize * kPlateSize; ++i) {
    const std::uint8_t v = plate[i];
    if (colours.map[v] != 0) continue;
    std::uint8_t rgb[3];
    Palette::GetColour(v, rgb);
    for (int slot = 0; slot < 3; ++slot) {
      const int entry = s + slot;
      if (entry > 255) break;
      const int tenths = 7 - slot;
      for (int k = 0; k < 3; ++k) {
        colours.full[3 * entry + k] = rgb[k];
        colours.dim[3 * entry + k] = static_cast<std::uint8_t>(rgb[k] * tenths / 10);
      }
    }
    colours.map[v] = static_cast<std::uint16_t>(s);
    s = std::min(s + 3, 255);
  }
}

void BevelPlate(std::uint8_t* plate, const std::uint16_t* map) {
  constexpr int last = kPlateSize - 1;
  auto recolour = [&](int row, int column, int shade) {
    std::uint8_t& p = plate[row * kPlateSize + column];
    p = static_cast<std::uint8_t>((map[p] + shade) & 0xFF);
  };
  for (int k = 0; k < 4; ++k) {
    for (int c = k; c <= last - k; ++c) recolour(k, c, 0);
    for (int r = k + 1; r <= last - 1 - k; ++r) recolour(r, k, 0);
    for (int c = k; c <= last - k; ++c) recolour(last - k, c, 2);
    for (int r = k + 1; r <= last - 1 - k; ++r) recolour(r, last - k, 2);
  }
  for (int r = 4; r <= last - 4; ++r)
    for (int c = 4; c <= last - 4; ++c) recolour(r, c, 1);
}

const char* PlayIntro(const char* archive, const IntroPictures& pictures, const IntroSound& sound) {
  // 1. The pictures, and the three airplanes as sprites.
  Image logoImage, rc3Image, rc4Image, rc2Image;
  if (!logoImage.Load(archive, "rc1a")) return "Missing or corrupt resource : RC1A";
  if (!rc3Image.Load(archive, "rc3")) return "Missing or corrupt resource : RC3";
  if (!rc4Image.Load(archive, "rc4")) return "Missing or corrupt resource : RC4";
  if (!rc2Image.Load(archive, "rc2")) return "Missing or corrupt resource : RC2";
  const std::vector<std::uint8_t> logo = Fitted(logoImage, kLogoWidth, kLogoHeight, kTransparent);
  const std::vector<std::uint8_t> plane2 = Fitted(rc2Image, kPlaneWidth, kPlaneHeight, kTransparent);
  const std::vector<std::uint8_t> plane3 = Fitted(rc3Image, kPlaneWidth, kPlaneHeight, kTransparent);
  const std::vector<std::uint8_t> plane4 = Fitted(rc4Image, kPlaneWidth, kPlaneHeight, kTransparent);
  const int buffered = screen.GetTarget();
  Sprite s2(kPlaneWidth, kPlaneHeight, kTransparent, plane2.data(), screen.graphBuffer, buffered);
  Sprite s3(kPlaneWidth, kPlaneHeight, kTransparent, plane3.data(), screen.graphBuffer, buffered);
  Sprite s4(kPlaneWidth, kPlaneHeight, kTransparent, plane4.data(), screen.graphBuffer, buffered);

  // 2. The flying field.
  DrawField(pictures);
  screen.WipeIn();

  // 3. The logo dissolve.
  if (!DissolveLogo(logo.data())) return nullptr;

  // 4. The engine, silent, and the picture as it stands into the buffer.
  int level = 0;
  sound.engineStart();
  SetVolume(sound, 0);
  sound.enginePitch(460);
  DisplayToBuffer();

  // 5. Run-up.
  for (int e = 700; e >= 401; --e) {
    RaiseLevel(sound, e, level);
    if (!pc::DelayUnlessClosed(3)) return Closed(sound);
  }

  // 6. First fly-past, right to left at row 60.
  for (int e = 400; e >= -99; --e) {
    RaiseLevel(sound, e, level);
    sound.enginePitch(static_cast<float>(e / 10 + 420));
    s2.Draw(e, 60);
    s4.Draw(e - 80, 60);
    s4.Restore();
    s2.Restore();
    PaceFlyPast(400 - e, 500);
    if (pc::CloseRequested()) return Closed(sound);
  }

  // 7. The engine fades.
  for (int e = -100; e >= -399; --e) {
    sound.enginePitch(static_cast<float>(e / 10 + 420));
    LowerLevel(sound, e, level);
    if (!pc::DelayUnlessClosed(3)) return Closed(sound);
  }

  // 8.
  if (!pc::DelayUnlessClosed(400)) return Closed(sound);

  // 9. Second run-up.
  for (int e = -400; e <= -101; ++e) {
    sound.enginePitch(static_cast<float>(420 - e / 10));
    RaiseLevel(sound, e, level);
    if (!pc::DelayUnlessClosed(3)) return Closed(sound);
  }

  // 10. Second fly-past, left to right at row 80: S2 comes down to land at
  // x = 220, S3 flies on.
  int sink = 0;
  for (int e = -100; e <= 339; ++e) {
    sound.enginePitch(static_cast<float>(420 - e / 10));
    int x = e;
    if (e > 20) sink = (e - 20) / 3;
    if (x > 220) x = 220;
    s2.Draw(x, 80 + sink);
    s3.Draw(e + 80, 80);
    s3.Restore();
    s2.Restore();
    PaceFlyPast(e + 100, 440);
    if (pc::CloseRequested()) return Closed(sound);
  }

  // 11. The engine fades out.
  for (int e = 340; e <= 639; ++e) {
    sound.enginePitch(static_cast<float>(420 - e / 10));
    LowerLevel(sound, e, level);
    if (!pc::DelayUnlessClosed(3)) return Closed(sound);
  }

  // 12.
  if (!pc::DelayUnlessClosed(300)) return Closed(sound);
  sound.engineStop();
  SetVolume(sound, kFullVolume);
  DisplayToBuffer();

  // 13. The plate and its colours.
  std::unique_ptr<std::uint8_t[]> plate(new (std::nothrow) std::uint8_t[kPlateSize * kPlateSize]);
  if (!plate) return "Cant alloc tempback";
  for (int r = 0; r < kPlateSize; ++r)
    CopyBlock(plate.get() + r * kPlateSize, screen.graphBuffer + (kPlateTop + r) * kSurfaceWidth + kPlateLeft,
              kPlateSize);
  auto colours = std::make_unique<PlateColours>();
  MapPlateColours(plate.get(), *colours);

  // 14. The bevel.
  BevelPlate(plate.get(), colours->map);

  // 15. The banner; the plate darkens into its bevel.
  std::unique_ptr<Image> banner(new (std::nothrow) Image);
  if (!banner) return "Can't alloc Image 'Banner'";
  if (!banner->Load(archive, "banner")) return "Missing or corrupt resource : BANNER";
  const std::vector<std::uint8_t> text = Fitted(*banner, kBannerWidth, kBannerHeight, kTransparent);
  palette.CopyIn(colours->full);
  palette.WriteDac();
  PlateIntoBuffer(plate.get());
  screen.ShowWindow();
  palette.CrossFade(colours->dim);

  // 16. The banner rolls up through the plate until a key is pressed; the
  // key stays waiting.
  std::uint8_t* gb = screen.graphBuffer;
  for (int k = -100; k <= 399; ++k) {
    if (pc::kbhit()) break;
    PlateIntoBuffer(plate.get());
    for (int r = 0; r < 100; ++r) {
      const int n = k + r;
      if (n <= 0 || n >= kBannerHeight) continue;
      for (int c = 0; c < kBannerWidth; ++c) {
        const std::uint8_t b = text[n * kBannerWidth + c];
        std::uint8_t& p = gb[(kBannerTop + r) * kSurfaceWidth + kBannerLeft + c];
        if (b == 0)
          p = kBannerColour0;
        else if (b == 1)
          p = kBannerColour1;
      }
    }
    CopySquare(pc::DisplayMemory(), gb);
    pc::delay(20);
  }

  // 17.
  plate.reset();
  screen.Clear(0);
  pc::DelayUnlessClosed(200);
  return nullptr;
}
