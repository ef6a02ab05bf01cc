// The queue between the mixer and the audio device: samples come out in
// order, the device gets silence until enough has gathered or when the
// queue runs dry, and the oldest samples go when it overflows, so the
// latency stays bounded.
#include <gtest/gtest.h>

#include <numeric>
#include <thread>
#include <vector>

#include "platform/host/pacing/SampleQueue.h"

namespace {

using pc::SampleQueue;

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
  EXPECT_EQ(q.underruns(), 1u);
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

namespace {

// A steady producer and consumer, 64 samples a round each way, on top of
// `extra` samples that lay in the queue from the start: what the device
// hears, and how much lies in the queue at the end.
// Pushes numbered samples (1 to 30000, then round again), so that what
// the device hears shows what was skipped.
struct Numbered {
  int next = 1;
  void push(SampleQueue& q, std::size_t n) {
    std::vector<std::int16_t> v(n);
    for (auto& x : v) x = static_cast<std::int16_t>(next++ % 30000 + 1);
    q.push(v.data(), v.size());
  }
};

struct Steady {
  std::vector<std::int16_t> heard;
  std::size_t left = 0;
};
Steady RunSteady(SampleQueue& q, int extra, int rounds) {
  Steady s;
  Numbered numbered;
  numbered.push(q, static_cast<std::size_t>(64 + extra));
  std::vector<std::int16_t> out(64);
  for (int i = 0; i < rounds; ++i) {
    q.pop(out.data(), out.size());
    s.heard.insert(s.heard.end(), out.begin(), out.end());
    numbered.push(q, 64);
  }
  s.left = q.size();
  return s;
}

TEST(SampleQueue, ADelayBeyondWhatItKeepsIsTakenOutSlowlyAndInOrder) {
  SampleQueue q(0, 4096, 64 + 16);
  const Steady s = RunSteady(q, 16 + 100, 400);
  EXPECT_EQ(s.left, 64u + 16u);  // the 100 too many are gone
  EXPECT_EQ(q.dropped(), 100u);
  EXPECT_EQ(q.underruns(), 0u);
  // Never silence, always onward, and never more than one sample skipped
  // in a row (no audible jump).
  for (std::size_t i = 1; i < s.heard.size(); ++i) {
    ASSERT_NE(s.heard[i], 0) << i;
    const int step = (s.heard[i] - s.heard[i - 1] + 30000) % 30000;
    ASSERT_TRUE(step == 1 || step == 2) << i << ": " << step;
  }
}

TEST(SampleQueue, ALongDelayGoesAtOnce) {
  SampleQueue q(0, 4096, 64, 50);
  const Steady s = RunSteady(q, 1000, SampleQueue::kWatchPops + 2);
  EXPECT_EQ(s.left, 64u);
  EXPECT_EQ(q.dropped(), 1000u);
}

// A sound server that runs dry on its side plays silence for the time it
// lost, and takes that much less: here nothing in one round of eight. The
// queue falls behind by an eighth of everything pushed; what it holds
// beyond its reserve must stay within a few of the device's buffers, not
// grow to the overflow.
TEST(SampleQueue, ADeviceThatTakesLessThanItsRateStillHearsTheRecentSound) {
  SampleQueue q(0, 8192, 64 + 16, 50);
  Numbered numbered;
  std::size_t most = 0;
  std::vector<std::int16_t> out(64);
  for (int round = 0; round < 4000; ++round) {
    numbered.push(q, 64);
    most = std::max(most, q.size());
    if (round % 8 != 7) q.pop(out.data(), out.size());
  }
  EXPECT_LE(most, 64u + 16u + 4 * 64u);
  EXPECT_EQ(q.underruns(), 0u);
}

// Eight pops with a delay in the queue, which is then taken out slowly;
// the program then falls behind and the device's thread tops the queue up
// to exactly what the device takes. Taking out the delay must never leave
// a pop short.
TEST(SampleQueue, TakingOutTheDelayNeverLeavesAPopShort) {
  SampleQueue q(64, 4096, 64);
  Numbered numbered;
  numbered.push(q, 64 * 9 + 40);
  std::vector<std::int16_t> out(64);
  for (int pop = 0; pop < 16; ++pop) {
    if (q.size() < 64) numbered.push(q, 64 - q.size());
    ASSERT_EQ(q.pop(out.data(), out.size()), 64u) << pop;
  }
  EXPECT_EQ(q.underruns(), 0u);
  EXPECT_GT(q.dropped(), 0u);
}

TEST(SampleQueue, WhatItMustKeepStays) {
  SampleQueue q(0, 4096, 64 + 16);
  const Steady s = RunSteady(q, 16, 400);
  EXPECT_EQ(s.left, 64u + 16u);
  EXPECT_EQ(q.dropped(), 0u);
}

TEST(SampleQueue, RunningDryInSilenceIsNoUnderrun) {
  SampleQueue q(0, 64);
  std::vector<std::int16_t> silence(8, 0), out(16);
  q.push(silence.data(), silence.size());
  q.pop(out.data(), out.size());
  EXPECT_EQ(q.underruns(), 0u);
  std::vector<std::int16_t> sound(8, 500);
  q.push(sound.data(), sound.size());
  q.pop(out.data(), out.size());
  EXPECT_EQ(q.underruns(), 1u);
}

}  // namespace
