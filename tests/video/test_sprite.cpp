// Sprites: the padded bitmap, clipping at the screen edges, the saved
// background and its restore, and the copy to the display.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/machine/Machine.h"
#include "platform/services/DisplayService.h"
#include "support/FreshState.h"
#include "video/Screen.h"
#include "video/Sprite.h"

namespace {

// The transparent colour. It lies outside both the image's 100 to 115 and the background's 0 to 6,
// so the three can't be confused.
constexpr int kKey = 255;

// A 16 x 16 image whose pixel (c, r) is 100 + c, except a transparent hole.
std::vector<std::uint8_t> Image16() {
  std::vector<std::uint8_t> image(16 * 16);
  for (int r = 0; r < 16; ++r)
    for (int c = 0; c < 16; ++c) image[r * 16 + c] = static_cast<std::uint8_t>(100 + c);
  // The hole is at column 5, row 5, and tests that transparency works inside the picture as well
  // as in the margin.
  image[5 * 16 + 5] = kKey;
  return image;
}

// Gives each test a patterned graph buffer and a black display, so a check can tell sprite,
// background and untouched display apart.
class SpriteTest : public support::MachineTest {
 protected:
  void SetUp() override {
    support::MachineTest::SetUp();
    ASSERT_EQ(screen.AllocBuffer(), 1);
    screen.SelectTarget(1);
    // 320 leaves a remainder of 5 when divided by 7, so each row's pattern is shifted from the one
    // above and a background restored in the wrong place shows.
    for (int i = 0; i < kSurfaceBytes; ++i) screen.graphBuffer[i] = static_cast<std::uint8_t>(i % 7);
    std::memset(pc::DisplayMemory(), 0, kSurfaceBytes);
  }
  std::uint8_t At(int x, int y) const { return screen.graphBuffer[y * kSurfaceWidth + x]; }
  // Recomputes the SetUp pattern, so tests need no copy of the buffer to know what a pixel held.
  static std::uint8_t Background(int x, int y) { return static_cast<std::uint8_t>((y * kSurfaceWidth + x) % 7); }
  Screen screen;
  std::vector<std::uint8_t> image = Image16();
};

TEST_F(SpriteTest, BuildsAPaddedBitmap) {
  Sprite sprite(16, 16, kKey, image.data(), screen.graphBuffer, screen.GetTarget());
  ASSERT_EQ(sprite.ok, 1);
  // A margin of 4 surrounds the image: 16 + 2 * 4 = 24. Image pixel (0, 0) therefore sits at (4,
  // 4) and (15, 15) at (19, 19).
  EXPECT_EQ(sprite.width, 24);
  EXPECT_EQ(sprite.height, 24);
  EXPECT_EQ(sprite.pixels[0], kKey);
  EXPECT_EQ(sprite.pixels[4 * 24 + 4], 100);
  EXPECT_EQ(sprite.pixels[19 * 24 + 19], 115);
  EXPECT_EQ(sprite.pixels[20 * 24 + 20], kKey);
}

TEST_F(SpriteTest, DrawsTransparentlyAndRestoresTheBackground) {
  const std::vector<std::uint8_t> before(screen.graphBuffer, screen.graphBuffer + kSurfaceBytes);
  Sprite sprite(16, 16, kKey, image.data(), screen.graphBuffer, 1);
  sprite.Draw(100, 50);
  // The saved corner includes the margin: 100 - 4 = 96 and 50 - 4 = 46.
  EXPECT_EQ(sprite.savedX, 96);
  EXPECT_EQ(sprite.savedY, 46);
  EXPECT_EQ(At(100, 50), 100);
  EXPECT_EQ(At(115, 65), 115);
  EXPECT_EQ(At(105, 55), Background(105, 55));  // the hole shows the background
  EXPECT_EQ(At(99, 50), Background(99, 50));    // the margin too
  // The drawn rectangle, margin included, went to the display.
  const std::uint8_t* display = pc::DisplayMemory();
  EXPECT_EQ(display[50 * 320 + 100], 100);
  EXPECT_EQ(display[46 * 320 + 96], Background(96, 46));
  // Last pixel of the rectangle: 96 + 23 = 119 and 46 + 23 = 69. The next one diagonally must
  // still be 0.
  EXPECT_EQ(display[69 * 320 + 119], Background(119, 69));
  EXPECT_EQ(display[70 * 320 + 120], 0);
  sprite.Restore();
  EXPECT_EQ(std::memcmp(screen.graphBuffer, before.data(), kSurfaceBytes), 0);
  EXPECT_EQ(display[50 * 320 + 100], 100);  // Restore leaves the display alone
}

TEST_F(SpriteTest, ClipsAtTheLeftEdge) {
  Sprite sprite(16, 16, kKey, image.data(), screen.graphBuffer, 0);
  sprite.Draw(-10, 50);
  // Ten image columns are cut off, so screen columns 0 to 5 show image columns 10 to 15, values
  // 110 to 115. Column 6 is margin.
  for (int c = 0; c < 6; ++c) EXPECT_EQ(At(c, 50), 110 + c) << c;
  EXPECT_EQ(At(6, 50), Background(6, 50));
  EXPECT_EQ(sprite.savedX, 0);
  EXPECT_EQ(sprite.savedY, 46);
}

TEST_F(SpriteTest, ClipsAtTheRightEdgeAndNeverTouchesColumn319) {
  const std::vector<std::uint8_t> before(screen.graphBuffer, screen.graphBuffer + kSurfaceBytes);
  Sprite sprite(16, 16, kKey, image.data(), screen.graphBuffer, 0);
  sprite.Draw(310, 50);
  // Unclipped, the corner would be 310 - 4 = 306. It is moved left to 319 - 24 = 295, so the saved
  // 24 columns end at 318.
  EXPECT_EQ(sprite.savedX, 295);
  EXPECT_EQ(At(310, 50), 100);
  EXPECT_EQ(At(318, 50), 108);
  for (int y = 0; y < kSurfaceHeight; ++y) ASSERT_EQ(At(319, y), Background(319, y));
  sprite.Restore();
  EXPECT_EQ(std::memcmp(screen.graphBuffer, before.data(), kSurfaceBytes), 0);
}

TEST_F(SpriteTest, ClipsAtTheTopAndBottomEdges) {
  Sprite sprite(16, 16, kKey, image.data(), screen.graphBuffer, 0);
  sprite.Draw(40, -6);
  EXPECT_EQ(At(40, 0), 100);
  EXPECT_EQ(sprite.savedY, 0);
  // Draw records a new saved corner, so the first background has to be put back before the sprite
  // is drawn elsewhere.
  sprite.Restore();
  sprite.Draw(40, 190);
  // The saved rows are 175 to 198, which leaves row 199 alone just as column 319 is.
  EXPECT_EQ(sprite.savedY, 199 - 24);
  EXPECT_EQ(At(40, 198), 100);
  EXPECT_EQ(At(40, 199), Background(40, 199));
}

TEST_F(SpriteTest, WhollyOffScreenDrawsAndRestoresNothing) {
  const std::vector<std::uint8_t> before(screen.graphBuffer, screen.graphBuffer + kSurfaceBytes);
  Sprite sprite(16, 16, kKey, image.data(), screen.graphBuffer, 1);
  // One position beyond each edge, far enough that the margin is outside as well: at x = -30 the
  // padded sprite covers -34 to -11.
  for (auto [x, y] : {std::pair{400, 50}, std::pair{-30, 50}, std::pair{50, 250}, std::pair{50, -40}}) {
    sprite.Draw(x, y);
    // -1 marks that nothing was saved, and the Restore that follows must leave the buffer as it
    // is.
    EXPECT_EQ(sprite.savedX, -1);
    sprite.Restore();
    EXPECT_EQ(std::memcmp(screen.graphBuffer, before.data(), kSurfaceBytes), 0);
  }
}

TEST_F(SpriteTest, ASpriteWithoutStoresDoesNothing) {
  const std::vector<std::uint8_t> before(screen.graphBuffer, screen.graphBuffer + kSurfaceBytes);
  struct Size {
    int w, h;
  };
  // Each side grows by 8 for the margin. 292 becomes 300, and 300 * 300 = 90000 exceeds 65535;
  // 32760 becomes 32768, one more than a signed 16-bit value holds.
  const Size sizes[] = {
      {292, 292},  // 300 x 300 padded is more than the 16-bit store size can count
      {65535, 1},  // the padded width wraps to 7 in 16 bits: a 63-byte store for a 65535-byte row
      {1, 65535},  // the padded height wraps to 7
      {32760, 1},  // the padded width wraps negative
  };
  for (const auto& size : sizes) {
    SCOPED_TRACE(::testing::Message() << size.w << " x " << size.h);
    // The image really has w * h bytes, so the sizes given to the constructor are true and only
    // the padded size is at fault.
    std::vector<std::uint8_t> big(static_cast<std::size_t>(size.w) * size.h, 1);
    Sprite sprite(size.w, size.h, kKey, big.data(), screen.graphBuffer, 0);
    // With ok at 0, Draw and Restore must both do nothing.
    EXPECT_EQ(sprite.ok, 0);
    sprite.Draw(10, 10);
    sprite.Restore();
    EXPECT_EQ(std::memcmp(screen.graphBuffer, before.data(), kSurfaceBytes), 0);
  }
}

}  // namespace
