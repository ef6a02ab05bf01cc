// Screenshots as PNG: what is written reads back pixel for pixel.
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/host/Png.h"

namespace {

// Drops the reader's message; a failed read gives a default picture, which the comparisons then
// reject.
pc::Picture ReadPng(const std::string& path) {
  pc::Picture p;
  if (!pc::ReadPng(path, p, nullptr)) return {};
  return p;
}

TEST(PngTest, WrittenPictureReadsBackTheSame) {
  pc::Picture p;
  p.width = 17;
  p.height = 5;
  // 37 is odd, so the 255 bytes all differ modulo 256 and any swapped channel, pixel or row shows.
  for (int i = 0; i < 3 * 17 * 5; ++i) p.rgb.push_back(static_cast<std::uint8_t>(i * 37));
  std::string error;
  ASSERT_TRUE(pc::WritePng("png_roundtrip.png", p, &error)) << error;
  pc::Picture back = ReadPng("png_roundtrip.png");
  EXPECT_EQ(back.width, 17);
  EXPECT_EQ(back.height, 5);
  EXPECT_EQ(back.rgb, p.rgb);
  std::remove("png_roundtrip.png");
}

TEST(PngTest, FailuresAreReported) {
  // 12 bytes are right for 2 by 2 pixels of three, so the path alone is at fault; the 5 bytes
  // below are the other failure.
  pc::Picture p{2, 2, std::vector<std::uint8_t>(12, 0)};
  std::string error;
  EXPECT_FALSE(pc::WritePng("no/such/dir/x.png", p, &error));
  EXPECT_NE(error.find("no/such/dir/x.png"), std::string::npos);
  pc::Picture wrong{2, 2, std::vector<std::uint8_t>(5, 0)};
  EXPECT_FALSE(pc::WritePng("bad.png", wrong, &error));
  EXPECT_NE(error.find("no picture"), std::string::npos);
}

}  // namespace
