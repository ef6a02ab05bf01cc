// The queue between the mixer and the audio device: samples come out in
// order, the device gets silence until enough has gathered or when the
// queue runs dry, and the oldest samples go when it overflows, so the
// latency stays bounded.
#include <gtest/gtest.h>

#include <numeric>
#include <thread>
#include <vector>

#include "platform/frontends/sdl/SampleQueue.h"

namespace {

using pc::sdl::SampleQueue;

std::vector<std::int16_t> Ramp(int from, int count) {
  std::vector<std::int16_t> v(count);
  std::iota(v.begin(), v.end(), static_cast<std::int16_t>(from));
  return v;
}

TEST(SampleQueue, SilenceUntilStartedThenInOrderAcrossTheWrap) {
  SampleQueue q(10, 16);
  std::vector<std::int16_t> out(8, 99);
  q.push(Ramp(1, 6).data(), 6);
  EXPECT_EQ(q.pop(out.data(), 8), 0u);  // 6 < 10: not started
  EXPECT_EQ(out, std::vector<std::int16_t>(8, 0));
  q.push(Ramp(7, 6).data(), 6);
  ASSERT_EQ(q.pop(out.data(), 8), 8u);
  EXPECT_EQ(out, Ramp(1, 8));
  q.push(Ramp(13, 10).data(), 10);  // wraps the ring
  std::vector<std::int16_t> rest(14);
  ASSERT_EQ(q.pop(rest.data(), 14), 14u);
  EXPECT_EQ(rest, Ramp(9, 14));
}

TEST(SampleQueue, RunningDryPadsWithSilenceAndWaitsForTheStartLevel) {
  SampleQueue q(4, 16);
  q.push(Ramp(1, 5).data(), 5);
  std::vector<std::int16_t> out(8);
  EXPECT_EQ(q.pop(out.data(), 8), 5u);
  EXPECT_EQ(out, (std::vector<std::int16_t>{1, 2, 3, 4, 5, 0, 0, 0}));
  EXPECT_EQ(q.starved(), 1u);
  q.push(Ramp(1, 3).data(), 3);
  EXPECT_EQ(q.pop(out.data(), 2), 0u);  // below the start level again
}

TEST(SampleQueue, OverflowDropsTheOldest) {
  SampleQueue q(1, 8);
  q.push(Ramp(1, 6).data(), 6);
  q.push(Ramp(7, 6).data(), 6);
  EXPECT_EQ(q.size(), 8u);
  EXPECT_EQ(q.dropped(), 4u);
  std::vector<std::int16_t> out(8);
  q.pop(out.data(), 8);
  EXPECT_EQ(out, Ramp(5, 8));
  q.push(Ramp(100, 20).data(), 20);  // more than the whole queue
  q.pop(out.data(), 8);
  EXPECT_EQ(out, Ramp(112, 8));
}

TEST(SampleQueue, ProducerAndConsumerThreadsKeepTheOrder) {
  SampleQueue q(0, 1 << 16);
  constexpr int kTotal = 200000;
  std::thread producer([&] {
    for (int at = 0; at < kTotal; at += 100) {
      while (q.size() > 30000) std::this_thread::yield();  // never overflow here
      std::vector<std::int16_t> chunk(100);
      for (int i = 0; i < 100; ++i) chunk[i] = static_cast<std::int16_t>((at + i) % 30000 + 1);
      q.push(chunk.data(), chunk.size());
    }
  });
  int expected = 0;
  std::vector<std::int16_t> out(64);
  while (expected < kTotal) {
    std::size_t got = q.pop(out.data(), out.size());
    for (std::size_t i = 0; i < got; ++i, ++expected)
      ASSERT_EQ(out[i], static_cast<std::int16_t>(expected % 30000 + 1));
  }
  producer.join();
  EXPECT_EQ(q.dropped(), 0u);
}

}  // namespace
