// What a video of a run is made of before any encoder: the kind a name
// asks for, the size option, and each of the display's pictures scaled
// into a frame of the chosen size as the window scales it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/capture/MovieFrame.h"
#include "platform/host/options/PlatformOptions.h"

namespace {

TEST(MovieKind, FollowsTheExtensionInAnyCase) {
  struct Case {
    const char* path;
    bool ok;
    pc::MovieKind kind;
  } cases[] = {
      {"flight.mp4", true, pc::MovieKind::Mp4},
      {"out/FLIGHT.MKV", true, pc::MovieKind::Mkv},
      {"a.b.webm", true, pc::MovieKind::WebM},
      {"flight.avi", false, {}},
      {"flight", false, {}},
      {"mp4", false, {}},
      {"dir.mp4/flight", false, {}},
      {".mp4", false, {}},
      {"flight.mp4.part", false, {}},
  };
  for (const Case& c : cases) {
    pc::MovieKind kind = pc::MovieKind::WebM;
    std::string error;
    EXPECT_EQ(pc::MovieKindOf(c.path, &kind, &error), c.ok) << c.path;
    if (c.ok)
      EXPECT_EQ(kind, c.kind) << c.path;
    else
      EXPECT_NE(error.find(".mp4 (H.264 and AAC), .mkv (lossless: FFV1 and FLAC) or .webm (VP9 and Opus)"),
                std::string::npos)
          << error;
  }
}

TEST(MovieSize, TakesEvenSizesWithinTheLimitsOnly) {
  struct Case {
    const char* text;
    int width, height;  // 0: refused
  } cases[] = {
      {"960x720", 960, 720},
      {"64x48", 64, 48},
      {"7680x4320", 7680, 4320},
      {"1280x720", 1280, 720},
      {"961x720", 0, 0},
      {"960x721", 0, 0},
      {"62x48", 0, 0},
      {"7682x4320", 0, 0},
      {"960", 0, 0},
      {"x720", 0, 0},
      {"960x", 0, 0},
      {"960x720x2", 0, 0},
      {"-960x720", 0, 0},
      {"960X720", 0, 0},
      {" 960x720", 0, 0},
      {"99999999999x720", 0, 0},
  };
  for (const Case& c : cases) {
    pc::MovieSize size{1, 1};
    std::string error;
    const bool ok = pc::ParseVideoSize(c.text, &size, &error);
    EXPECT_EQ(ok, c.width != 0) << c.text;
    if (ok) {
      EXPECT_EQ(size.width, c.width) << c.text;
      EXPECT_EQ(size.height, c.height) << c.text;
    } else {
      EXPECT_EQ(error.rfind("--video-size must be WIDTHxHEIGHT", 0), 0u) << error;
      EXPECT_EQ(size.width, 1) << "left as it was";
    }
  }
}

TEST(MovieSize, TheOptionsSetItAndDefaultTo960x720) {
  EXPECT_EQ(pc::PlatformOptions{}.videoWidth, 960);
  EXPECT_EQ(pc::PlatformOptions{}.videoHeight, 720);
  char a0[] = "skyrig", a1[] = "--video-out=f.mkv", a2[] = "--video-size=640x480";
  char* argv[] = {a0, a1, a2, nullptr};
  int argc = 3;
  pc::PlatformOptions o;
  std::string error;
  ASSERT_TRUE(pc::TakePlatformOptions(argc, argv, o, &error)) << error;
  EXPECT_EQ(argc, 1);
  EXPECT_EQ(o.videoOut, "f.mkv");
  EXPECT_EQ(o.videoWidth, 640);
  EXPECT_EQ(o.videoHeight, 480);
}

// A picture whose every source row and column has a colour of its own
// (x in red, y in green), so where each lands in the frame can be read back.
pc::Picture Numbered(int width, int height) {
  pc::Picture p{width, height, std::vector<std::uint8_t>(3 * static_cast<std::size_t>(width) * height)};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      std::uint8_t* px = &p.rgb[3 * (static_cast<std::size_t>(y) * width + x)];
      px[0] = static_cast<std::uint8_t>(x % 2 ? 255 : 0);
      px[1] = static_cast<std::uint8_t>(y % 2 ? 255 : 0);
      px[2] = 77;
    }
  return p;
}

struct Framing {
  int pictureWidth, pictureHeight, frameWidth, frameHeight;
  int areaX, areaY, areaWidth, areaHeight;  // where the picture must land
};

class MovieFramerTest : public testing::TestWithParam<Framing> {};

// Every mode's picture fills the same 4:3 area of the frame, black bars
// around it, and every source row and column is as heavy as the others.
TEST_P(MovieFramerTest, ThePictureFillsTheFourByThreeAreaEvenly) {
  const Framing f = GetParam();
  pc::MovieFramer framer(f.frameWidth, f.frameHeight);
  const std::vector<std::uint32_t>& frame = framer.frame(Numbered(f.pictureWidth, f.pictureHeight));
  ASSERT_EQ(frame.size(), static_cast<std::size_t>(f.frameWidth) * f.frameHeight);
  const pc::FrameArea area = pc::PictureArea(f.frameWidth, f.frameHeight);
  EXPECT_EQ(area.x, f.areaX);
  EXPECT_EQ(area.y, f.areaY);
  EXPECT_EQ(area.width, f.areaWidth);
  EXPECT_EQ(area.height, f.areaHeight);
  auto at = [&](int x, int y) { return frame[static_cast<std::size_t>(y) * f.frameWidth + x]; };
  long red = 0, green = 0;
  for (int y = 0; y < f.frameHeight; ++y)
    for (int x = 0; x < f.frameWidth; ++x) {
      const bool inside = x >= f.areaX && x < f.areaX + f.areaWidth && y >= f.areaY && y < f.areaY + f.areaHeight;
      const std::uint32_t p = at(x, y);
      if (!inside) {
        ASSERT_EQ(p, 0u) << "the bar at " << x << "," << y;
        continue;
      }
      ASSERT_EQ(p & 0xFF, 77u) << "blue stays blue, 0x00RRGGBB at " << x << "," << y;
      ASSERT_EQ(p >> 24, 0u);
      red += (p >> 16) & 0xFF;
      green += (p >> 8) & 0xFF;
    }
  // Odd columns and odd rows are half of the picture: half of the area's
  // weight, to a rounding of the blends.
  const double half = 255.0 * f.areaWidth * f.areaHeight / 2;
  EXPECT_NEAR(static_cast<double>(red), half, half * 0.005);
  EXPECT_NEAR(static_cast<double>(green), half, half * 0.005);
  // A row of the frame is made from its own share of the source rows: the
  // first and the last rows of the area are the picture's first and last.
  EXPECT_EQ((at(f.areaX + f.areaWidth / 2, f.areaY) >> 8) & 0xFF, 0u);
  EXPECT_EQ((at(f.areaX + f.areaWidth / 2, f.areaY + f.areaHeight - 1) >> 8) & 0xFF, 255u);
}

INSTANTIATE_TEST_SUITE_P(Sizes, MovieFramerTest,
                         testing::Values(Framing{320, 200, 960, 720, 0, 0, 960, 720},     // mode 13h
                                         Framing{640, 400, 960, 720, 0, 0, 960, 720},     // the text screen
                                         Framing{640, 480, 960, 720, 0, 0, 960, 720},     // TEST's screen
                                         Framing{320, 200, 1280, 720, 160, 0, 960, 720},  // wide: bars left and right
                                         Framing{640, 480, 640, 720, 0, 120, 640, 480},   // tall: bars above and below
                                         Framing{320, 200, 320, 240, 0, 0, 320, 240}));

TEST(MovieFramer, APictureOfAnotherSizeNextIsScaledAfresh) {
  pc::MovieFramer framer(960, 720);
  const std::vector<std::uint32_t> graphics = framer.frame(Numbered(320, 200));
  const std::vector<std::uint32_t> test = framer.frame(Numbered(640, 480));
  const std::vector<std::uint32_t> again = framer.frame(Numbered(320, 200));
  EXPECT_NE(graphics, test);
  EXPECT_EQ(graphics, again);
  // A picture with no pixels (never expected) gives a black frame, not a stray read.
  const std::vector<std::uint32_t>& none = framer.frame(pc::Picture{});
  EXPECT_EQ(none, std::vector<std::uint32_t>(960u * 720u, 0u));
}

}  // namespace

namespace {

// BT.709 in video range, each colour as a 2 x 2 block (one chroma sample).
TEST(ToYuv420, GivesBt709VideoRangeForKnownColours) {
  struct Case {
    std::uint32_t rgb;
    int y, cb, cr;
  } cases[] = {
      {0x000000, 16, 128, 128}, {0xFFFFFF, 235, 128, 128}, {0xFF0000, 63, 102, 240},
      {0x00FF00, 173, 42, 26},  {0x0000FF, 32, 240, 118},  {0x808080, 126, 128, 128},
  };
  for (const Case& c : cases) {
    const std::vector<std::uint32_t> block(4, c.rgb);
    std::uint8_t y[4] = {}, cb = 0, cr = 0;
    pc::ToYuv420(block.data(), 2, 2, y, 2, &cb, 1, &cr, 1);
    for (std::uint8_t v : y) EXPECT_NEAR(v, c.y, 1) << std::hex << c.rgb;
    EXPECT_NEAR(cb, c.cb, 1) << std::hex << c.rgb;
    EXPECT_NEAR(cr, c.cr, 1) << std::hex << c.rgb;
  }
}

// A frame of four blocks: each block's chroma comes from its own four
// pixels only, and the rows of each plane land `stride` apart.
TEST(ToYuv420, EachBlockMixesItsOwnFourPixelsIntoItsPlanes) {
  const std::uint32_t white = 0xFFFFFF, black = 0, red = 0xFF0000;
  // 4 x 4: top left block white, top right half white half black,
  // bottom left red, bottom right black.
  const std::vector<std::uint32_t> frame = {
      white, white, white, black,  //
      white, white, white, black,  //
      red,   red,   black, black,  //
      red,   red,   black, black,
  };
  std::vector<std::uint8_t> y(4 * 8, 0xAA), cb(2 * 5, 0xAA), cr(2 * 5, 0xAA);
  pc::ToYuv420(frame.data(), 4, 4, y.data(), 8, cb.data(), 5, cr.data(), 5);
  const int wantY[4][4] = {{235, 235, 235, 16}, {235, 235, 235, 16}, {63, 63, 16, 16}, {63, 63, 16, 16}};
  for (int row = 0; row < 4; ++row) {
    for (int x = 0; x < 4; ++x) EXPECT_NEAR(y[row * 8 + x], wantY[row][x], 1) << row << "," << x;
    for (int x = 4; x < 8; ++x) EXPECT_EQ(y[row * 8 + x], 0xAA) << "beyond the row's width";
  }
  // Grey blocks have no colour; the red one the red's.
  EXPECT_EQ(cb[0], 128);
  EXPECT_EQ(cr[0], 128);
  EXPECT_EQ(cb[1], 128);
  EXPECT_EQ(cr[1], 128);
  EXPECT_NEAR(cb[5], 102, 1);
  EXPECT_NEAR(cr[5], 240, 1);
  EXPECT_EQ(cb[6], 128);
  EXPECT_EQ(cb[2], 0xAA);
  EXPECT_EQ(cr[7], 0xAA);
}

}  // namespace
