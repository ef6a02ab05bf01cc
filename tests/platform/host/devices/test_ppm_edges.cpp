// The pulse finder on synthetic line-in sound: a PPM train sampled through
// an anti-alias filter, then inverted, offset, drifted, AC-coupled and
// noised as a cable and a sound card do it. Every channel interval must come
// out within 5 microseconds of the one sent.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <random>
#include <vector>

#include "platform/host/devices/PpmEdgeFinder.h"

namespace {

using pc::PpmEdgeFinder;

struct Line {
  const char* name;
  double rate = 44100;
  bool inverted = false;
  double amplitude = 0.5;     // pulse height, full scale 1.0
  double offset = 0;          // DC offset
  double driftPerSecond = 0;  // slow linear drift of the level
  double wobble = 0;          // amplitude of a slow 0.7 Hz sine on the level
  double noise = 0;           // standard deviation of white noise
  double lowPassUs = 0;       // time constant of an extra first-order low-pass
  double highPassMs = 0;      // time constant of AC coupling (0: DC coupled)
  double pulseUs = 400;       // pulse width
};

// Leading edges of a train of eight channels, 22.5 ms frames, channel
// intervals sweeping the whole 1.0 .. 2.0 ms range over the frames.
std::vector<double> PulseEdges(double seconds, double startSeconds) {
  std::vector<double> edges;
  double t = startSeconds;
  int frame = 0;
  while (t < seconds) {
    double frameStart = t;
    edges.push_back(t);
    for (int ch = 0; ch < 8; ++ch) {
      double us = 1000 + std::fmod(frame * 37.3 + ch * 131.7, 1000.0);
      t += us * 1e-6;
      edges.push_back(t);
    }
    t = frameStart + 22.5e-3;
    ++frame;
  }
  return edges;
}

std::vector<float> Synthesize(const Line& line, const std::vector<double>& edges, double seconds) {
  std::size_t n = static_cast<std::size_t>(seconds * line.rate);
  std::vector<float> out(n);
  std::mt19937 rng(1234);
  std::normal_distribution<double> gauss(0, line.noise > 0 ? line.noise : 1);
  double width = line.pulseUs * 1e-6;
  std::size_t next = 0;
  double lp = 0, hpIn = 0, hpOut = 0;
  const double dt = 1 / line.rate;
  for (std::size_t i = 0; i < n; ++i) {
    double t0 = i * dt, t1 = t0 + dt;
    // The fraction of this sample's interval spent inside a pulse (a box
    // anti-alias filter).
    while (next < edges.size() && edges[next] + width <= t0) ++next;
    double inside = 0;
    for (std::size_t k = next; k < edges.size() && edges[k] < t1; ++k)
      inside += std::max(0.0, std::min(t1, edges[k] + width) - std::max(t0, edges[k]));
    double v = line.amplitude * inside / dt;
    if (line.lowPassUs > 0) {
      double a = 1 - std::exp(-dt / (line.lowPassUs * 1e-6));
      lp += a * (v - lp);
      v = lp;
    }
    if (line.highPassMs > 0) {
      double rc = line.highPassMs * 1e-3;
      double y = rc / (rc + dt) * (hpOut + v - hpIn);
      hpIn = v;
      hpOut = y;
      v = y;
    }
    if (line.inverted) v = -v;
    v += line.offset + line.driftPerSecond * t0 + line.wobble * std::sin(2 * M_PI * 0.7 * t0);
    if (line.noise > 0) v += gauss(rng);
    out[i] = static_cast<float>(v);
  }
  return out;
}

class PpmEdgesTest : public testing::TestWithParam<Line> {};

TEST_P(PpmEdgesTest, ChannelIntervalsWithinFiveMicroseconds) {
  const Line& line = GetParam();
  const double seconds = 2.0;
  std::vector<double> edges = PulseEdges(seconds - 0.01, 0.0123);
  std::vector<float> sound = Synthesize(line, edges, seconds);

  PpmEdgeFinder finder(line.rate);
  std::vector<double> found;
  // Fed in uneven chunks, as an audio device delivers them.
  for (std::size_t at = 0, chunk = 1; at < sound.size(); at += chunk, chunk = chunk * 7 % 1031 + 1)
    finder.feed(sound.data() + at, std::min(chunk, sound.size() - at), found);

  // Match every pulse found to the edge sent; after the first 50 ms (the
  // finder learns the level) every edge must be found, once.
  std::vector<double> times;
  for (double pos : found) times.push_back(pos / line.rate);
  std::size_t matched = 0, compared = 0;
  double worstUs = 0;
  std::size_t j = 0;
  std::vector<int> which(times.size(), -1);
  for (std::size_t i = 0; i < times.size(); ++i) {
    while (j + 1 < edges.size() && std::fabs(edges[j + 1] - times[i]) < std::fabs(edges[j] - times[i])) ++j;
    if (std::fabs(edges[j] - times[i]) < 60e-6) which[i] = static_cast<int>(j);
  }
  for (std::size_t i = 0; i < times.size(); ++i) {
    if (which[i] < 0) {
      ADD_FAILURE() << "a pulse where none was sent, at " << times[i] * 1e3 << " ms";
      continue;
    }
    ++matched;
    if (i > 0 && which[i - 1] >= 0 && which[i - 1] == which[i] - 1) {
      double sent = edges[which[i]] - edges[which[i - 1]];
      double got = times[i] - times[i - 1];
      worstUs = std::max(worstUs, std::fabs(got - sent) * 1e6);
      ++compared;
    }
  }
  std::size_t expected = 0;
  for (double e : edges)
    if (e > 0.05) ++expected;
  EXPECT_GE(matched, expected);
  EXPECT_GE(compared, expected - 1);
  EXPECT_LE(worstUs, 5.0) << "worst interval error";
}

const Line kLines[] = {
    {.name = "clean"},
    {.name = "inverted", .inverted = true},
    {.name = "at48kHz", .rate = 48000},
    {.name = "dcOffset", .offset = 0.3},
    {.name = "invertedOffset", .inverted = true, .offset = -0.25},
    {.name = "slowDrift", .driftPerSecond = 0.2, .wobble = 0.1},
    {.name = "noise", .noise = 0.01},
    {.name = "weakAndNoisy", .amplitude = 0.1, .noise = 0.002},
    {.name = "acCoupled", .highPassMs = 20},
    {.name = "acCoupledInverted", .inverted = true, .noise = 0.005, .highPassMs = 20},
    {.name = "filtered", .lowPassUs = 12},
    {.name = "everything",
     .inverted = true,
     .offset = 0.1,
     .driftPerSecond = -0.1,
     .wobble = 0.05,
     .noise = 0.008,
     .lowPassUs = 8,
     .highPassMs = 50},
    {.name = "narrowPulses", .noise = 0.005, .pulseUs = 250},
};

INSTANTIATE_TEST_SUITE_P(Lines, PpmEdgesTest, testing::ValuesIn(kLines),
                         [](const testing::TestParamInfo<Line>& info) { return std::string(info.param.name); });

TEST(PpmEdgeFinder, SilenceAndHumGiveNoPulses) {
  PpmEdgeFinder finder(44100);
  std::vector<float> sound(44100);
  std::mt19937 rng(7);
  std::normal_distribution<double> gauss(0, 0.002);
  for (std::size_t i = 0; i < sound.size(); ++i)
    sound[i] = static_cast<float>(0.004 * std::sin(2 * M_PI * 50 * i / 44100.0) + gauss(rng));
  std::vector<double> found;
  finder.feed(sound.data(), sound.size(), found);
  EXPECT_TRUE(found.empty()) << found.size() << " pulses in line noise";
}

TEST(PpmEdgeFinder, BadSamplesDoNotBreakIt) {
  PpmEdgeFinder finder(44100);
  std::vector<float> sound(4410, 0.0f);
  sound[100] = std::nanf("");
  sound[200] = INFINITY;
  sound[300] = -INFINITY;
  std::vector<double> found;
  finder.feed(sound.data(), sound.size(), found);
  for (double pos : found) EXPECT_TRUE(std::isfinite(pos));
}

}  // namespace
