// The encoder's sound path: samples handed over in blocks of any size, one
// at a time or a whole run at once, reach the file whole and in order,
// and each kind reads back without a warning from FFmpeg's libraries.
#include <gtest/gtest.h>

#ifdef SKYRIG_HAVE_VIDEO

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/capture/MovieEncoder.h"
#include "support/MovieDecode.h"
#include "support/ScratchDir.h"

namespace {

constexpr int kWidth = 64, kHeight = 48;

// A sound that no two stretches share: a slow ramp with a fast wobble.
std::vector<std::int16_t> Sound(std::size_t n) {
  std::vector<std::int16_t> s(n);
  for (std::size_t i = 0; i < n; ++i)
    s[i] = static_cast<std::int16_t>(static_cast<int>(i % 20000) - 10000 + static_cast<int>(i % 7) * 300);
  return s;
}

// Writes `sound` in blocks of the sizes of `blocks` in turn (until it is
// all written), with a frame after each block, and reads the file back.
support::DecodedVideo WriteAndRead(pc::MovieKind kind, const std::string& name, const std::vector<std::int16_t>& sound,
                                   const std::vector<std::size_t>& blocks) {
  pc::MovieEncoder encoder;
  std::string error;
  EXPECT_TRUE(encoder.open(name, kind, {kWidth, kHeight}, 1, &error)) << error;
  const std::vector<std::uint32_t> picture(static_cast<std::size_t>(kWidth) * kHeight, 0x336699);
  std::size_t at = 0;
  for (std::size_t b = 0; at < sound.size(); ++b) {
    const std::size_t n = std::min(blocks[b % blocks.size()], sound.size() - at);
    EXPECT_TRUE(encoder.writeSamples(sound.data() + at, n));
    at += n;
    EXPECT_TRUE(encoder.writeFrame(picture.data()));
  }
  EXPECT_TRUE(encoder.finish(&error)) << error;
  return support::DecodeVideo(name);
}

std::string Said(const support::DecodedVideo& v) {
  std::string said;
  for (const std::string& w : v.warnings) said += w + "\n";
  return said;
}

TEST(MovieEncoderSound, BlocksOfAnySizeReachTheLosslessFileWholeAndInOrder) {
  support::ScratchDir scratch;
  const std::vector<std::int16_t> sound = Sound(3 * 44100 + 123);
  // Shorter than the encoder's frame, across its ends, far longer, and all at once.
  const std::vector<std::vector<std::size_t>> ways = {{1, 7, 629, 630}, {4607, 4609}, {100000}, {sound.size()}};
  for (const auto& blocks : ways) {
    const support::DecodedVideo v = WriteAndRead(pc::MovieKind::Mkv, "sound.mkv", sound, blocks);
    ASSERT_EQ(v.error, "");
    EXPECT_EQ(v.decodeErrors, 0);
    EXPECT_EQ(Said(v), "");
    EXPECT_TRUE(v.samples == sound) << blocks.front() << ": " << v.samples.size() << " samples of " << sound.size();
  }
}

TEST(MovieEncoderSound, EachLossyKindKeepsTheLengthAndStartsAtZero) {
  support::ScratchDir scratch;
  const std::vector<std::int16_t> sound = Sound(2 * 44100);
  struct Case {
    pc::MovieKind kind;
    const char* name;
    int rate;
  } cases[] = {{pc::MovieKind::Mp4, "sound.mp4", 44100}, {pc::MovieKind::WebM, "sound.webm", 48000}};
  for (const Case& c : cases) {
    const support::DecodedVideo v = WriteAndRead(c.kind, c.name, sound, {1, 630, 5000});
    ASSERT_EQ(v.error, "") << c.name;
    EXPECT_EQ(v.decodeErrors, 0) << c.name;
    EXPECT_EQ(Said(v), "") << c.name;
    EXPECT_EQ(v.pictureStart, 0.0) << c.name;
    EXPECT_EQ(v.sampleRate, c.rate) << c.name;
    EXPECT_NEAR(static_cast<double>(v.samples.size()) / c.rate, 2.0, 0.03) << c.name;
  }
}

}  // namespace

#endif
