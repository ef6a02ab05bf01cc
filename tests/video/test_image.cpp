/*
 * Each test builds a picture resource by hand or with MakeImageResource, files it in a scratch
 * archive and reads it back through Image::Load. A resource is a nine-byte header followed by an
 * LZW stream, so Header and Concat can pair any size with any stream, including sizes the stream
 * does not fit. Load is expected to return 1 on success, and 0 with null pixels on failure.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "support/ScratchDir.h"
#include "video/Image.h"
#include "video/ResourceFile.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Five filler bytes, then width and height as 16-bit values, low byte first: 320 becomes 0x40,
// 0x01. Negative sizes go in as two's complement, so -4 becomes 0xFC, 0xFF.
Bytes Header(std::int16_t w, std::int16_t h) {
  return {9,
          9,
          9,
          9,
          9,
          std::uint8_t(w),
          std::uint8_t(std::uint16_t(w) >> 8),
          std::uint8_t(h),
          std::uint8_t(std::uint16_t(h) >> 8)};
}

Bytes Concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The 9-bit codes are 7, 258, 259, 258 and the end code 257, giving runs of 1, 2, 3 and 2 pixels.
const Bytes kSevens = {0x07, 0x04, 0x0E, 0x14, 0x18, 0x10};  // eight 7s

class ImageTest : public ::testing::Test {
 protected:
  // Puts resource under name into the archive a.res.
  void Store(const char* name, const Bytes& resource) {
    // The temporary stream is destroyed at the end of this statement, which flushes and closes
    // blob.bin before Add reads it.
    std::ofstream("blob.bin", std::ios::binary).write(reinterpret_cast<const char*>(resource.data()), resource.size());
    ResourceFile rf;
    ASSERT_EQ(rf.Add("a.res", name, "blob.bin"), 1);
  }
  support::ScratchDir dir;
};

TEST_F(ImageTest, NewImageIsEmpty) {
  Image img;
  EXPECT_EQ(img.width, 0);
  EXPECT_EQ(img.height, 0);
  EXPECT_EQ(img.Pixels(), nullptr);
}

TEST_F(ImageTest, LoadsTheFourByTwoExample) {
  Store("tiny", Concat(Header(4, 2), kSevens));
  Image img;
  // Stored in lower case and asked for in upper case, so the lookup must ignore case.
  ASSERT_EQ(img.Load("a.res", "TINY"), 1);
  EXPECT_EQ(img.width, 4);
  EXPECT_EQ(img.height, 2);
  EXPECT_EQ(Bytes(img.Pixels(), img.Pixels() + 8), Bytes(8, 7));
}

// With both sizes negative the area is still 8, so a check of the product alone would let that
// case through.
TEST_F(ImageTest, FailuresLeaveNoPixels) {
  struct Case {
    const char* what;
    Bytes resource;
  } cases[] = {
      {"stream starting with 258", Concat(Header(4, 2), {0x02, 0x03, 0x02})},  // 258, 257
      {"stream starting with 300", Concat(Header(4, 2), {0x2C, 0x03, 0x02})},  // 300, 257
      {"header cut short", {0, 0, 0, 0, 0, 4, 0, 2}},
      {"negative width", Concat(Header(-4, 2), kSevens)},
      {"negative height", Concat(Header(4, -2), kSevens)},
      {"both negative (positive product)", Concat(Header(-4, -2), kSevens)},
      {"stream without end code", Concat(Header(4, 2), {0x07})},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string name = "bad" + std::to_string(n++);
    Store(name.c_str(), c.resource);
    // A fresh Image for each case, so no pixels can be left over from an earlier one.
    Image img;
    EXPECT_EQ(img.Load("a.res", name.c_str()), 0) << c.what;
    EXPECT_EQ(img.Pixels(), nullptr) << c.what;
  }
  Image img;
  EXPECT_EQ(img.Load("a.res", "no such picture"), 0);
  EXPECT_EQ(img.Load("missing.res", "tiny"), 0);
  EXPECT_EQ(img.Pixels(), nullptr);
}

TEST_F(ImageTest, StreamLongerThanThePictureIsCutAtItsSize) {
  // Eight 7s into a 3 x 1 picture: the rest is dropped, nothing overruns.
  Store("short", Concat(Header(3, 1), kSevens));
  Image img;
  ASSERT_EQ(img.Load("a.res", "short"), 1);
  EXPECT_EQ(Bytes(img.Pixels(), img.Pixels() + 3), Bytes(3, 7));
}

TEST_F(ImageTest, StreamEndingEarlyLeavesTheRestInColourZero) {
  // 7, 7 and the end code into a 4 x 2 picture: two pixels come from the
  // stream, the other six are 0 on every load, whatever the heap held.
  Store("early", Concat(Header(4, 2), {0x07, 0x0E, 0x04, 0x04}));
  for (int run = 0; run < 3; ++run) {
    {
      // All eight blocks are live together before any is freed. They are the size of the 4 x 2
      // picture, so Load's allocation is likely to get one still holding 0xAA.
      std::vector<std::uint8_t*> dirty;
      for (int i = 0; i < 8; ++i) dirty.push_back(new std::uint8_t[8]{0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA});
      for (auto* p : dirty) delete[] p;
    }
    Image img;
    ASSERT_EQ(img.Load("a.res", "early"), 1);
    EXPECT_EQ(Bytes(img.Pixels(), img.Pixels() + 8), (Bytes{7, 7, 0, 0, 0, 0, 0, 0})) << "load " << run;
  }
}

TEST_F(ImageTest, FullScreenPictureRoundTripsThroughTheArchive) {
  std::mt19937 rng(7);
  Bytes pic(320 * 200);
  // Bands ten pixels wide with noise on top, values 0 to 34; the fixed seed gives the same picture
  // on every run.
  for (std::size_t i = 0; i < pic.size(); ++i) pic[i] = std::uint8_t((i % 320) / 10 + rng() % 4);
  Store("sky", MakeImageResource(320, 200, pic.data()));
  Image img;
  ASSERT_EQ(img.Load("a.res", "sky"), 1);
  EXPECT_EQ(img.width, 320);
  EXPECT_EQ(img.height, 200);
  EXPECT_EQ(Bytes(img.Pixels(), img.Pixels() + 64000), pic);
  // Loading again replaces the pixels (the old block is freed).
  Store("tiny", Concat(Header(4, 2), kSevens));
  ASSERT_EQ(img.Load("a.res", "tiny"), 1);
  EXPECT_EQ(img.width, 4);
}

}  // namespace
