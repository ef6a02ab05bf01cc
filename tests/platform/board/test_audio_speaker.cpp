// The speaker on PIT channel 2 and port 61h, and the mixer that places
// every sound at the moment it was made.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/dos/Ports.h"
#include "platform/machine/Machine.h"
#include "support/AudioCapture.h"
#include "support/FreshState.h"

namespace {

using pc::Audio;
using pc::Machine;
using pc::Time;

using Capture = support::CaptureSink;
const auto& Tone = support::SpeakerTone;
const auto& Silence = support::SpeakerOff;

// Rising zero crossings per second in samples [from, to).
double Frequency(const std::vector<std::int16_t>& s, std::size_t from, std::size_t to) {
  int rises = 0;
  std::size_t first = 0, last = 0;
  for (std::size_t i = from + 1; i < to; ++i) {
    if (s[i - 1] < 0 && s[i] >= 0) {
      if (rises == 0) first = i;
      last = i;
      ++rises;
    }
  }
  if (rises < 2) return 0.0;
  return (rises - 1) * static_cast<double>(Audio::kSampleRate) / static_cast<double>(last - first);
}

class AudioTest : public support::MachineTest {
 protected:
  void TearDown() override {
    m().audio.detach(&sink);
    support::MachineTest::TearDown();
  }
  Capture sink;
};

TEST_F(AudioTest, SpeakerSoundsOnlyWithBothGateBits) {
  struct Case {
    std::uint8_t bits;
    bool sounding;
  } cases[] = {{0x00, false}, {0x01, false}, {0x02, false}, {0x03, true}};
  Tone(1000);
  for (const Case& c : cases) {
    pc::outp(0x61, c.bits);
    EXPECT_EQ(m().speaker.sounding(), c.sounding) << int{c.bits};
    EXPECT_EQ(pc::inp(0x61) & 0x03, c.bits);
  }
  EXPECT_NEAR(m().speaker.frequency(), 1000.0, 0.5);
}

TEST_F(AudioTest, Port61ShowsChannel2OutputInBit5) {
  Tone(100);  // 11931 clocks a period, high for the first half
  Time start = m().now();
  m().advanceTo(start + 100);
  EXPECT_EQ(pc::inp(0x61) & 0x20, 0x20);
  m().advanceTo(start + 6200);
  EXPECT_EQ(pc::inp(0x61) & 0x20, 0x00);
}

TEST_F(AudioTest, ToneIsPlacedWhereItWasMadeAtItsFrequency) {
  struct Case {
    unsigned hz;
  } cases[] = {{20}, {440}, {800}, {2000}};
  for (const Case& c : cases) {
    Machine::reset();
    Capture capture;
    m().audio.attach(&capture);
    m().advanceTo(pc::ClocksFromMilliseconds(100));
    Tone(c.hz);
    std::size_t onAt = Audio::FrameAt(m().now());
    m().advanceTo(m().now() + pc::ClocksFromMilliseconds(500));
    Silence();
    std::size_t offAt = Audio::FrameAt(m().now());
    m().advanceTo(m().now() + pc::ClocksFromMilliseconds(100));
    m().audio.flush();
    ASSERT_GE(capture.samples.size(), offAt + 4000);
    for (std::size_t i = 0; i + 1 < onAt; ++i) ASSERT_EQ(capture.samples[i], 0) << i;
    for (std::size_t i = offAt + 1; i < capture.samples.size(); ++i) ASSERT_EQ(capture.samples[i], 0) << i;
    EXPECT_NE(capture.samples[onAt + 1], 0);
    EXPECT_NEAR(Frequency(capture.samples, onAt, offAt), c.hz, c.hz * 0.01) << c.hz;
    m().audio.detach(&capture);
  }
}

TEST_F(AudioTest, RendersNothingWithoutASink) {
  Tone(440);
  m().advanceTo(pc::kPitHz);
  m().audio.flush();
  EXPECT_EQ(m().audio.renderedFrames(), Audio::FrameAt(m().now()));
  // A sink attached now hears from now on, not since power-on.
  m().audio.attach(&sink);
  m().advanceTo(m().now() + pc::ClocksFromMilliseconds(10));
  m().audio.flush();
  EXPECT_NEAR(static_cast<double>(sink.samples.size()), 441.0, 1.0);
}

TEST_F(AudioTest, EverySinkGetsTheSameSamples) {
  Capture second;
  m().audio.attach(&sink);
  m().audio.attach(&second);
  m().audio.attach(&second);  // attaching twice changes nothing
  Tone(300);
  m().advanceTo(m().now() + pc::ClocksFromMilliseconds(100));
  m().audio.flush();
  EXPECT_EQ(sink.samples, second.samples);
  m().audio.detach(&second);
  m().advanceTo(m().now() + pc::ClocksFromMilliseconds(10));
  m().audio.flush();
  EXPECT_GT(sink.samples.size(), second.samples.size());
}

TEST_F(AudioTest, SampleTimesRoundTrip) {
  for (std::uint64_t n : {0ull, 1ull, 43ull, 44100ull, 123456789ull}) {
    EXPECT_EQ(Audio::FrameAt(Audio::TimeOfFrame(n)), n);
    EXPECT_LT(Audio::FrameAt(Audio::TimeOfFrame(n) - (n ? 1 : 0)), n ? n : 1);
  }
}

// The OPL2 plays a note from the moment its key-on is written.
TEST_F(AudioTest, FmNoteStartsAtItsKeyOn) {
  m().audio.attach(&sink);
  auto reg = [](int r, int v) {
    pc::outp(0x388, static_cast<std::uint8_t>(r));
    pc::outp(0x389, static_cast<std::uint8_t>(v));
  };
  reg(0x20, 0x01);  // modulator: multiple 1
  reg(0x23, 0x01);  // carrier
  reg(0x40, 0x3F);  // modulator silent: a pure sine from the carrier
  reg(0x43, 0x00);
  reg(0x60, 0xF0);
  reg(0x63, 0xF0);
  reg(0x80, 0x00);
  reg(0x83, 0x00);
  reg(0xA0, 0x44);  // F-number 0x244 = 580, block 4: about 440 Hz
  m().advanceTo(pc::ClocksFromMilliseconds(50));
  reg(0xB0, 0x32);  // key on, block 4, F-number high bits 2
  std::size_t onAt = Audio::FrameAt(m().now());
  m().advanceTo(m().now() + pc::ClocksFromMilliseconds(300));
  m().audio.flush();
  for (std::size_t i = 0; i + 1 < onAt; ++i) ASSERT_EQ(sink.samples[i], 0) << i;
  int peak = 0;
  for (std::size_t i = onAt; i < sink.samples.size(); ++i) peak = std::max(peak, std::abs(sink.samples[i]));
  EXPECT_GT(peak, 1000);
  double hz = 580.0 * 49716.0 / (1 << (20 - 4));
  EXPECT_NEAR(Frequency(sink.samples, onAt + 2000, sink.samples.size()), hz, hz * 0.02);
}

// A constant level that checks the mixer asks for each of its samples once,
// in order.
class Level : public pc::SoundSource {
 public:
  explicit Level(std::int16_t v) : value(v) {}
  void renderSamples(pc::AudioStream, std::int16_t* out, std::size_t frames, std::uint64_t firstFrame) override {
    EXPECT_EQ(firstFrame, next) << "samples asked twice or skipped";
    next = firstFrame + frames;
    std::fill(out, out + frames, value);
  }
  std::int16_t value;
  std::uint64_t next = 0;
};

// The mixer on a clock of its own, with sources that are no chip: it sums
// what is registered (once, however often added), clamps the sum both ways
// and stops asking a source once it is removed.
TEST(Mixer, SumsItsSourcesClampedUntilEachIsRemoved) {
  pc::Clock clock;
  Audio mixer(clock);
  Level a(20000), b(20000), c(-5000);
  mixer.addSource(&a);
  mixer.addSource(&b);
  mixer.addSource(&b);
  mixer.addSource(&c);
  Capture sink;
  mixer.attach(&sink);

  mixer.renderTo(Audio::TimeOfFrame(100));  // 35000: above the top
  mixer.removeSource(&a);
  mixer.renderTo(Audio::TimeOfFrame(3000));  // more than one pass of the mixer
  b.value = -20000;
  c.value = -32000;
  mixer.renderTo(Audio::TimeOfFrame(3100));  // below the bottom
  mixer.removeSource(&b);
  mixer.removeSource(&c);
  mixer.renderTo(Audio::TimeOfFrame(3200));  // nothing left: silence

  ASSERT_EQ(sink.samples.size(), 3200u);
  EXPECT_EQ(a.next, 100u);
  EXPECT_EQ(b.next, 3100u);
  const auto all = [&](std::size_t from, std::size_t to, std::int16_t v) {
    return std::all_of(sink.samples.begin() + static_cast<std::ptrdiff_t>(from),
                       sink.samples.begin() + static_cast<std::ptrdiff_t>(to), [v](std::int16_t s) { return s == v; });
  };
  EXPECT_TRUE(all(0, 100, 32767));
  EXPECT_TRUE(all(100, 3000, 15000));
  EXPECT_TRUE(all(3000, 3100, -32768));
  EXPECT_TRUE(all(3100, 3200, 0));
}

}  // namespace
