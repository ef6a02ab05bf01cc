// The WAV sink: a 16-bit mono 44100 Hz file whose header gives its length.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/host/capture/Wav.h"
#include "support/ScratchDir.h"

namespace {

// Writes six samples through the writer, reads the finished file back as raw bytes and checks it
// field by field, with Le16 and Le32 assembling the little-endian numbers. A second test covers a
// path that cannot be opened.
std::vector<std::uint8_t> ReadAll(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
std::uint32_t Le32(const std::vector<std::uint8_t>& b, std::size_t at) {
  // The top byte is widened to unsigned first, because a byte of 128 or more shifted by 24 does
  // not fit a signed int.
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
std::uint16_t Le16(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

TEST(WavTest, HeaderAndSamples) {
  support::ScratchDir dir;
  {
    pc::WavWriter wav;
    std::string error;
    ASSERT_TRUE(wav.open("wav_test.wav", &error)) << error;
    const std::int16_t a[] = {0, 1, -1, 32767};
    // 258 is 0x0102, so swapped bytes would read back as 513; the second write must append to the
    // first.
    const std::int16_t b[] = {-32768, 258};
    wav.write(a, 4);
    wav.write(b, 2);
    EXPECT_EQ(wav.frames(), 6u);
  }  // the destructor finishes the file
  auto f = ReadAll("wav_test.wav");
  ASSERT_EQ(f.size(), 44u + 12u);
  EXPECT_EQ(std::string(f.begin(), f.begin() + 4), "RIFF");
  // The RIFF size leaves out its own first 8 bytes: 56 - 8 = 48.
  EXPECT_EQ(Le32(f, 4), 36u + 12u);
  EXPECT_EQ(std::string(f.begin() + 8, f.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(Le16(f, 20), 1);  // PCM
  EXPECT_EQ(Le16(f, 22), 1);  // mono
  EXPECT_EQ(Le32(f, 24), 44100u);
  // Bytes per second: 44100 frames of 2 bytes.
  EXPECT_EQ(Le32(f, 28), 88200u);
  EXPECT_EQ(Le16(f, 32), 2);
  EXPECT_EQ(Le16(f, 34), 16);
  EXPECT_EQ(std::string(f.begin() + 36, f.begin() + 40), "data");
  EXPECT_EQ(Le32(f, 40), 12u);
  const std::int16_t expected[] = {0, 1, -1, 32767, -32768, 258};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(static_cast<std::int16_t>(Le16(f, 44 + 2 * i)), expected[i]);
}

TEST(WavTest, AnUnwritablePathIsReported) {
  pc::WavWriter wav;
  std::string error;
  EXPECT_FALSE(wav.open("no/such/dir/out.wav", &error));
  EXPECT_NE(error.find("no/such/dir/out.wav"), std::string::npos);
  const std::int16_t s[] = {1};
  wav.write(s, 1);  // harmless
  // Closing succeeds even though the open failed.
  EXPECT_TRUE(wav.close());
}

}  // namespace
