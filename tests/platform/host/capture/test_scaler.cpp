// The window's area scaler: one-pixel stripes come out evenly at
// any size (each as heavy as the others, each centred where it belongs), a
// whole factor only repeats pixels, and a picture with one changed row
// redraws only the rows made from it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/host/capture/AreaScaler.h"

namespace {

using pc::AreaScaler;

constexpr std::uint32_t kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u;

struct Sizes {
  int sourceWidth, sourceHeight, outputWidth, outputHeight;
};

std::vector<std::uint32_t> Scale(const std::vector<std::uint32_t>& source, const Sizes& s) {
  AreaScaler scaler;
  scaler.configure(s.sourceWidth, s.sourceHeight, s.outputWidth, s.outputHeight);
  std::vector<std::uint32_t> out(static_cast<std::size_t>(s.outputWidth) * s.outputHeight, 0x12345678u);
  scaler.scale(source.data(), nullptr, out.data(), s.outputWidth * 4, nullptr);
  return out;
}

class StripesTest : public testing::TestWithParam<Sizes> {};

// White rows one pixel high, every fourth row, in both directions.
TEST_P(StripesTest, EveryStripeHasTheSameWeightAndItsTruePlace) {
  const Sizes s = GetParam();
  for (bool across : {false, true}) {
    const int n = across ? s.sourceWidth : s.sourceHeight;
    const int outN = across ? s.outputWidth : s.outputHeight;
    std::vector<std::uint32_t> source(static_cast<std::size_t>(s.sourceWidth) * s.sourceHeight, kBlack);
    for (int y = 0; y < s.sourceHeight; ++y)
      for (int x = 0; x < s.sourceWidth; ++x)
        if ((across ? x : y) % 4 == 1) source[static_cast<std::size_t>(y) * s.sourceWidth + x] = kWhite;
    std::vector<std::uint32_t> out = Scale(source, s);
    // The green channel along the axis, through the middle of the picture.
    std::vector<double> profile(static_cast<std::size_t>(outN));
    for (int i = 0; i < outN; ++i) {
      std::size_t at = across ? static_cast<std::size_t>(s.outputHeight / 2) * s.outputWidth + i
                              : static_cast<std::size_t>(i) * s.outputWidth + s.outputWidth / 2;
      profile[static_cast<std::size_t>(i)] = (out[at] >> 8) & 0xFF;
    }
    const double step = static_cast<double>(outN) / n;
    std::vector<double> weights;
    for (int stripe = 1; stripe < n; stripe += 4) {
      // Everything between the dark middles on either side.
      int from = static_cast<int>(std::floor((stripe - 1) * step)),
          to = static_cast<int>(std::ceil((stripe + 2) * step));
      double sum = 0, moment = 0;
      for (int i = std::max(from, 0); i < std::min(to, outN); ++i) {
        sum += profile[static_cast<std::size_t>(i)];
        moment += profile[static_cast<std::size_t>(i)] * (i + 0.5);
      }
      ASSERT_GT(sum, 0) << "stripe " << stripe << (across ? " across" : " down");
      EXPECT_NEAR(moment / sum, (stripe + 0.5) * step, 0.5) << "stripe " << stripe << (across ? " across" : " down");
      weights.push_back(sum);
    }
    double mean = 0;
    for (double w : weights) mean += w / static_cast<double>(weights.size());
    for (std::size_t i = 0; i < weights.size(); ++i)
      EXPECT_NEAR(weights[i], mean, mean * 0.05) << "stripe " << 1 + 4 * i << (across ? " across" : " down");
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, StripesTest,
                         testing::Values(Sizes{320, 200, 960, 720},     // mode 13h in the default window
                                         Sizes{320, 200, 1365, 1024},   // full screen on 1280 x 1024
                                         Sizes{320, 200, 1440, 1080},   // full screen on 1920 x 1080
                                         Sizes{320, 200, 427, 320},     // between 1 and 2
                                         Sizes{640, 400, 960, 720},     // text mode
                                         Sizes{640, 480, 1365, 1024}),  // mode 12h
                         [](const testing::TestParamInfo<Sizes>& info) {
                           return std::to_string(info.param.outputWidth) + "x" +
                                  std::to_string(info.param.outputHeight) + "from" +
                                  std::to_string(info.param.sourceHeight);
                         });

TEST(AreaScaler, AWholeFactorOnlyRepeatsPixels) {
  const Sizes s{4, 2, 12, 6};
  const std::vector<std::uint32_t> source = {1, 2, 3, 4, 5, 6, 7, 8};
  std::vector<std::uint32_t> out = Scale(source, s);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 12; ++x)
      EXPECT_EQ(out[static_cast<std::size_t>(y) * 12 + x], source[static_cast<std::size_t>(y / 3) * 4 + x / 3])
          << x << "," << y;
}

TEST(AreaScaler, OneChangedRowRedrawsOnlyTheRowsMadeFromIt) {
  AreaScaler scaler;
  scaler.configure(2, 10, 6, 36);
  std::vector<std::uint32_t> source(20, kBlack);
  std::vector<std::uint32_t> out(6 * 36, 0);
  scaler.scale(source.data(), nullptr, out.data(), 6 * 4, nullptr);
  source[2 * 5] = source[2 * 5 + 1] = kWhite;  // row 5 of 10: output rows 18 to 21, and the blended edges
  std::vector<bool> changed(10, false);
  changed[5] = true;
  std::vector<std::uint32_t> before = out;
  std::vector<AreaScaler::RowSpan> written;
  scaler.scale(source.data(), &changed, out.data(), 6 * 4, &written);
  ASSERT_EQ(written.size(), 1u);
  const auto [first, count] = written[0];
  EXPECT_GE(first, 17);
  EXPECT_LE(first + count, 23);
  for (int y = 0; y < 36; ++y) {
    bool inside = y >= first && y < first + count;
    for (int x = 0; x < 6; ++x) {
      std::size_t at = static_cast<std::size_t>(y) * 6 + x;
      if (!inside) {
        EXPECT_EQ(out[at], before[at]) << "row " << y << " was not made from the changed row";
      }
    }
  }
  EXPECT_EQ(out[19 * 6], kWhite);  // the stripe's middle
  // The same as scaling the whole picture afresh.
  std::vector<std::uint32_t> afresh(6 * 36, 0);
  AreaScaler again;
  again.configure(2, 10, 6, 36);
  again.scale(source.data(), nullptr, afresh.data(), 6 * 4, nullptr);
  EXPECT_EQ(out, afresh);
}

TEST(AreaScaler, MixingKeepsEachChannelToItself) {
  EXPECT_EQ(pc::MixPixels(0xFF00FF00u, 0x00FF00FFu, 0), 0xFF00FF00u);
  EXPECT_EQ(pc::MixPixels(0xFF00FF00u, 0x00FF00FFu, 128), 0x7F7F7F7Fu);
  EXPECT_EQ(pc::MixPixels(0xFFFFFFFFu, 0xFFFFFFFFu, 77), 0xFFFFFFFFu);
  EXPECT_EQ(pc::MixPixels(0x10203040u, 0x10203040u, 200), 0x10203040u);
}

}  // namespace
