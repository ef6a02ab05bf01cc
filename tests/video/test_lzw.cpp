#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "video/Lzw.h"
#include "video/LzwEncoder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Packs codes least significant bit first, each with its own width.
class CodeWriter {
 public:
  CodeWriter& Put(int code, int width) {
    for (int i = 0; i < width; ++i, ++bit_) {
      if (bit_ % 8 == 0) bytes_.push_back(0);
      if (code >> i & 1) bytes_.back() |= std::uint8_t(1 << (bit_ % 8));
    }
    return *this;
  }
  const Bytes& bytes() const { return bytes_; }

 private:
  Bytes bytes_;
  int bit_ = 0;
};

struct Decoded {
  int result;
  Bytes out;
};

Decoded Decode(const Bytes& stream, std::size_t outSize) {
  // Guard bytes after the output show any write beyond outSize.
  Bytes buffer(outSize + 16, 0xEE);
  int r = LzwDecode(stream.data(), stream.size(), buffer.data(), outSize);
  for (std::size_t i = outSize; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], 0xEE) << "write past the end";
  buffer.resize(outSize);
  return {r, buffer};
}

TEST(Lzw, FourByTwoExample) {
  Bytes stream = {0x07, 0x04, 0x0E, 0x14, 0x18, 0x10};
  // The same stream written code by code: 7, 258, 259, 258, end.
  CodeWriter w;
  for (int code : {7, 258, 259, 258, 257}) w.Put(code, 9);
  EXPECT_EQ(w.bytes(), stream);
  Decoded d = Decode(stream, 8);
  EXPECT_EQ(d.result, kLzwOk);
  EXPECT_EQ(d.out, Bytes(8, 7));
}

TEST(Lzw, CorruptStreams) {
  struct Case {
    const char* what;
    std::vector<int> codes;
    int result;
  } cases[] = {
      {"starts with the code being defined", {258, 257}, kLzwNoPrevious},
      {"starts beyond the next free code", {300, 257}, kLzwCodeTooHigh},
      {"one beyond next after a literal", {1, 259, 257}, kLzwCodeTooHigh},
      {"code being defined right after a clear", {1, 2, 256, 258, 257}, kLzwNoPrevious},
      {"no end code", {1, 2, 3}, kLzwTruncated},
      {"empty stream", {}, kLzwTruncated},
  };
  for (const Case& c : cases) {
    CodeWriter w;
    for (int code : c.codes) w.Put(code, 9);
    EXPECT_EQ(Decode(w.bytes(), 16).result, c.result) << c.what;
  }
}

TEST(Lzw, ClearCodeInMidStreamRestartsTheDictionary) {
  // 258 means "1 2" before the clear and "3 4" after it.
  CodeWriter w;
  for (int code : {1, 2, 258, 256, 3, 4, 258, 257}) w.Put(code, 9);
  Decoded d = Decode(w.bytes(), 8);
  ASSERT_EQ(d.result, kLzwOk);
  EXPECT_EQ(d.out, (Bytes{1, 2, 1, 2, 3, 4, 3, 4}));
}

TEST(Lzw, WidthGrowsRightAfterEntry511) {
  // 255 literals define entries 258..511 (the first defines none); the
  // next code is then read with 10 bits.
  for (int widthOfNext : {9, 10}) {
    CodeWriter w;
    Bytes expected;
    for (int i = 0; i < 255; ++i) {
      w.Put(i % 200, 9);
      expected.push_back(std::uint8_t(i % 200));
    }
    w.Put(250, widthOfNext).Put(kLzwEnd, widthOfNext);
    expected.push_back(250);
    Decoded d = Decode(w.bytes(), expected.size());
    if (widthOfNext == 10) {
      EXPECT_EQ(d.result, kLzwOk);
      EXPECT_EQ(d.out, expected);
    } else {
      EXPECT_FALSE(d.result == kLzwOk && d.out == expected) << "a 9-bit code was accepted after entry 511";
    }
  }
}

TEST(Lzw, FullDictionaryKeepsItsEntriesAndTwelveBitCodes) {
  // 3839 literals define entries 258..4095 (each code is read with the
  // width the decoder has at that moment). With no clear code the
  // dictionary then stays as it is: the codes after it are 12 bits wide,
  // entry 4095 still holds its two bytes and nothing new is defined.
  CodeWriter w;
  Bytes expected;
  auto widthAt = [](int next) { return next < 512 ? 9 : next < 1024 ? 10 : next < 2048 ? 11 : 12; };
  const int literals = kLzwMaxCodes - kLzwFirstFree + 1;
  for (int i = 0; i < literals; ++i) {
    int value = (i * 7) % 256;
    w.Put(value, widthAt(kLzwFirstFree + (i > 0 ? i - 1 : 0)));
    expected.push_back(std::uint8_t(value));
  }
  const Bytes lastEntry = {expected[literals - 2], expected[literals - 1]};
  for (int code : {4095, 5, 4095, kLzwEnd}) {
    w.Put(code, 12);
    if (code == 4095) expected.insert(expected.end(), lastEntry.begin(), lastEntry.end());
    if (code == 5) expected.push_back(5);
  }
  Decoded d = Decode(w.bytes(), expected.size());
  ASSERT_EQ(d.result, kLzwOk);
  EXPECT_EQ(d.out, expected);
}

TEST(Lzw, OutputBeyondTheBufferIsDropped) {
  Bytes stream = {0x07, 0x04, 0x0E, 0x14, 0x18, 0x10};
  for (std::size_t size : {0u, 1u, 3u, 5u, 7u}) {
    Decoded d = Decode(stream, size);
    EXPECT_EQ(d.result, kLzwOk);
    EXPECT_EQ(d.out, Bytes(size, 7));
  }
}

Bytes RoundTrip(const Bytes& data) {
  Bytes stream = LzwEncode(data.data(), data.size());
  Decoded d = Decode(stream, data.size());
  EXPECT_EQ(d.result, kLzwOk);
  return d.out;
}

TEST(LzwEncoder, RoundTripOverManyKindsOfData) {
  std::mt19937 rng(1234);
  struct Case {
    const char* what;
    std::size_t size;
    int alphabet;  // 0: a run of one value
  } cases[] = {
      {"nothing", 0, 256},       {"one byte", 1, 256},           {"two bytes", 2, 256}, {"long run", 100000, 0},
      {"two symbols", 70000, 2}, {"sixteen symbols", 64000, 16}, {"noise", 64000, 256}, {"big noise", 300000, 256},
  };
  for (const Case& c : cases) {
    Bytes data(c.size);
    for (auto& b : data) b = c.alphabet ? std::uint8_t(rng() % c.alphabet) : 42;
    EXPECT_EQ(RoundTrip(data), data) << c.what;
  }
}

TEST(LzwEncoder, PicturesThatFillTheDictionarySeveralTimes) {
  // Smooth gradients with noise: long strings, many dictionary entries.
  std::mt19937 rng(99);
  Bytes pic(320 * 200);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) pic[y * 320 + x] = std::uint8_t((x / 5 + y / 3 + rng() % 3) % 128);
  Bytes stream = LzwEncode(pic.data(), pic.size());
  EXPECT_EQ(RoundTrip(pic), pic);
  // No code is wider than 12 bits and one dictionary holds at most
  // 4096 - 258 codes, so this many codes needed at least two clears.
  std::size_t codesAt12Bits = stream.size() * 8 / 12;
  EXPECT_GT(codesAt12Bits, 2u * (kLzwMaxCodes - kLzwFirstFree)) << "picture too small to refill the dictionary";
}

}  // namespace
