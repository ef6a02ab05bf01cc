#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "video/Image.h"
#include "video/ResourceFile.h"

namespace {

const std::string kArchive = std::string(SKYRIG_FLY_DIR) + "/skyrig.res";

enum Rule {
  kInFlight,       // indices 0..127 only
  kInFlightOr255,  // 0..127, and 255 where the picture is transparent
  kBanner,         // the intro draws indices 0 and 1 only
};

struct Picture {
  const char* name;
  int width, height;
  Rule rule;
};

const Picture kPictures[] = {
    {"sky", 320, 200, kInFlight},    {"mount", 320, 50, kInFlightOr255},  {"rc1a", 200, 128, kInFlightOr255},
    {"rc2", 80, 16, kInFlightOr255}, {"rc3", 80, 16, kInFlightOr255},     {"rc4", 80, 16, kInFlightOr255},
    {"banner", 100, 400, kBanner},   {"jstick", 176, 60, kInFlight},      {"jstick1", 100, 25, kInFlight},
    {"jstick2", 100, 25, kInFlight}, {"jstick3", 16, 16, kInFlightOr255},
};

TEST(Art, EveryPictureDecodesToItsSizeWithItsColours) {
  for (const Picture& p : kPictures) {
    Image img;
    ASSERT_EQ(img.Load(kArchive.c_str(), p.name), 1) << p.name;
    EXPECT_EQ(img.width, p.width) << p.name;
    EXPECT_EQ(img.height, p.height) << p.name;
    int bad = 0;
    bool seenTransparent = false;
    for (int i = 0; i < p.width * p.height; ++i) {
      std::uint8_t v = img.Pixels()[i];
      seenTransparent |= v == 255;
      bool ok = p.rule == kBanner ? v <= 1 : (v < 128 || (p.rule == kInFlightOr255 && v == 255));
      bad += !ok;
    }
    EXPECT_EQ(bad, 0) << p.name << " uses indices it must not";
    if (p.rule == kInFlightOr255) {
      EXPECT_TRUE(seenTransparent) << p.name << " has no transparent pixels";
    }
  }
}

std::unique_ptr<std::uint8_t[]> ReadPalette() {
  ResourceFile rf;
  std::uint32_t size = 0;
  std::unique_ptr<std::uint8_t[]> pal(rf.Read(kArchive.c_str(), "PALETTE", &size));
  EXPECT_EQ(size, 768u);
  return pal;
}

TEST(Art, PaletteHasTheFixedEntriesTheProgramDrawsWith) {
  auto pal = ReadPalette();
  ASSERT_TRUE(pal);
  for (int i = 0; i < 768; ++i) EXPECT_LE(pal[i], 63) << "component " << i;
  auto rgb = [&](int i) { return std::array<int, 3>{pal[3 * i], pal[3 * i + 1], pal[3 * i + 2]}; };
  EXPECT_EQ(rgb(0), (std::array<int, 3>{0, 0, 0}));
  auto grass = rgb(50);
  EXPECT_GT(grass[1], grass[0] + 8) << "50 is a grass green";
  EXPECT_GT(grass[1], grass[2] + 8);
  // The bars must be told apart from each other and from black.
  const int bars[] = {52, 38, 103, 118};
  for (int a : bars) {
    EXPECT_GT(rgb(a)[0] + rgb(a)[1] + rgb(a)[2], 60) << a;
    for (int b : bars)
      if (a < b) {
        auto x = rgb(a), y = rgb(b);
        int d = std::abs(x[0] - y[0]) + std::abs(x[1] - y[1]) + std::abs(x[2] - y[2]);
        EXPECT_GT(d, 30) << a << " and " << b;
      }
  }
  // The message colour stands out from the sky and the ground: its
  // brightness differs from the ground's and its hue from the sky's blue.
  auto hud = rgb(123);
  EXPECT_GT(hud[0] + hud[1] - 2 * hud[2], 60) << "123 is far from sky blue";
  EXPECT_GT(hud[0] + hud[1] + hud[2], grass[0] + grass[1] + grass[2] + 40);
  // Banner text reads on its panel.
  EXPECT_GT(rgb(106)[0] + rgb(106)[1] + rgb(106)[2], rgb(6)[0] + rgb(6)[1] + rgb(6)[2] + 90);
}

// Mean absolute difference between two pixel sequences.
double Diff(const std::uint8_t* pal, const std::uint8_t* px, int a, int b, int count, int stepA, int stepB) {
  double sum = 0;
  for (int i = 0; i < count; ++i) {
    const std::uint8_t* ca = pal + 3 * px[a + i * stepA];
    const std::uint8_t* cb = pal + 3 * px[b + i * stepB];
    sum += std::abs(ca[0] - cb[0]) + std::abs(ca[1] - cb[1]) + std::abs(ca[2] - cb[2]);
  }
  return sum / count;
}

TEST(Art, SkyTilesWithoutSeams) {
  auto pal = ReadPalette();
  ASSERT_TRUE(pal);
  Image sky;
  ASSERT_EQ(sky.Load(kArchive.c_str(), "sky"), 1);
  const std::uint8_t* px = sky.Pixels();
  // Rows 198 and 199 are rows 0 and 1 again (the frame loop reads past row 197).
  for (int x = 0; x < 320; ++x) {
    ASSERT_EQ(px[198 * 320 + x], px[x]);
    ASSERT_EQ(px[199 * 320 + x], px[320 + x]);
  }
  // Across each seam the picture changes no more than between ordinary
  // neighbours (with room for the dither pattern).
  double inside = Diff(pal.get(), px, 100, 101, 198, 320, 320);
  double leftRight = Diff(pal.get(), px, 319, 0, 198, 320, 320);
  double inRows = Diff(pal.get(), px, 100 * 320, 101 * 320, 320, 1, 1);
  double upDown = Diff(pal.get(), px, 197 * 320, 0, 320, 1, 1);
  EXPECT_LT(leftRight, 2 * inside + 2);
  EXPECT_LT(upDown, 2 * inRows + 2);
}

TEST(Art, MountainsTileAndMeetTheGround) {
  Image mount;
  ASSERT_EQ(mount.Load(kArchive.c_str(), "mount"), 1);
  const std::uint8_t* px = mount.Pixels();
  // The top row is sky, the bottom row is ground; column 319 runs on into
  // column 0: the same rows are transparent at both edges, give or take one.
  for (int x = 0; x < 320; ++x) {
    EXPECT_EQ(px[x], 255);
    EXPECT_EQ(px[49 * 320 + x], 50);
  }
  auto top = [&](int x) {
    int y = 0;
    while (y < 50 && px[y * 320 + x] == 255) ++y;
    return y;
  };
  EXPECT_LE(std::abs(top(319) - top(0)), 2);
}

// The picture the logo sequence turns into its plate: the flying field as
// the frame loop draws it for a horizon at row 120 (the backdrop composed
// from the sky upside down and the mountains from its row 15), the logo on
// it at (60, 30), the airplanes gone again.
std::vector<std::uint8_t> IntroPicture() {
  Image sky, mount, logo;
  EXPECT_EQ(sky.Load(kArchive.c_str(), "sky"), 1);
  EXPECT_EQ(mount.Load(kArchive.c_str(), "mount"), 1);
  EXPECT_EQ(logo.Load(kArchive.c_str(), "rc1a"), 1);
  if (!sky.Pixels() || !mount.Pixels() || !logo.Pixels()) return {};
  std::vector<std::uint8_t> backdrop(320 * 75, 50);
  for (int k = 0; k <= 50; ++k)
    for (int x = 0; x < 320; ++x) backdrop[(50 - k) * 320 + x] = sky.Pixels()[k * 320 + x];
  for (int r = 0; r < 50; ++r)
    for (int x = 0; x < 320; ++x)
      if (mount.Pixels()[r * 320 + x] != 255) backdrop[(15 + r) * 320 + x] = mount.Pixels()[r * 320 + x];
  std::vector<std::uint8_t> screen(320 * 200, 0);
  for (int y = 120; y < 200; ++y)
    for (int x = 8; x < 312; ++x) screen[y * 320 + x] = 50;
  for (int k = 0; k <= 112; ++k)
    for (int x = 0; x < 304; ++x) screen[(120 - k) * 320 + 8 + x] = sky.Pixels()[k * 320 + x];
  for (int r = 0; r <= 64; ++r)
    for (int x = 0; x < 304; ++x) screen[(70 + r) * 320 + 8 + x] = backdrop[r * 320 + x];
  for (int r = 0; r < 128; ++r)
    for (int c = 0; c < 200; ++c)
      if (logo.Pixels()[r * 200 + c] != 255) screen[(30 + r) * 320 + 60 + c] = logo.Pixels()[r * 200 + c];
  return screen;
}

TEST(Art, TheIntrosPlateSquareHoldsNoMoreColoursThanThePlateHasEntries) {
  // The plate gives each colour of the 108 x 108 square at (100, 60) three
  // entries from 128 up: 42 colours fit, a 43rd would run past entry 255.
  const std::vector<std::uint8_t> screen = IntroPicture();
  ASSERT_EQ(screen.size(), 320u * 200u);
  std::set<int> colours;
  for (int y = 60; y < 168; ++y)
    for (int x = 100; x < 208; ++x) colours.insert(screen[y * 320 + x]);
  EXPECT_LE(colours.size(), 42u);
  // The logo is all there: its letters' gold and the ribbon's red and white.
  EXPECT_TRUE(colours.count(39) && colours.count(17) && colours.count(11));
}

}  // namespace
