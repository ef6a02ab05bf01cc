// The mixer rendering ahead for the sound device: the device hears the
// chips as they stand when the program is behind it, a recording hears the
// same samples only once the program's time reaches them, and a change
// made behind the device is heard in its very next samples.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "platform/dos/Ports.h"
#include "platform/host/pacing/HeldUpWatch.h"
#include "platform/machine/Machine.h"
#include "support/AudioCapture.h"
#include "support/FreshState.h"

namespace {

using pc::Audio;

using Capture = support::CaptureSink;
using support::SpeakerTone;

class AudioAhead : public support::MachineTest {
 protected:
  void SetUp() override {
    support::MachineTest::SetUp();
    m().audio.attach(&device);
    m().audio.attach(&recording);
  }
  void TearDown() override {
    m().audio.detach(&device);
    m().audio.detach(&recording);
    support::MachineTest::TearDown();
  }
  void advanceMs(int ms) {
    m().advanceTo(m().now() + pc::ClocksFromMilliseconds(static_cast<std::uint64_t>(ms)));
    m().audio.flush();
  }
  std::size_t programFrames() const { return static_cast<std::size_t>(Audio::FrameAt(m().now())); }
  Capture device{true};
  Capture recording;
};

TEST_F(AudioAhead, TheDeviceHearsAheadAndARecordingTheTimeline) {
  SpeakerTone(440);
  EXPECT_EQ(m().audio.renderAhead(1000), 1000u);
  EXPECT_EQ(device.samples.size(), 1000u);
  EXPECT_EQ(recording.samples.size(), programFrames());
  advanceMs(10);  // 441 samples: the device has them already
  EXPECT_EQ(recording.samples.size(), programFrames());
  EXPECT_EQ(device.samples.size(), 1000u);
  advanceMs(20);  // past them: the program renders the device's rest too
  ASSERT_EQ(recording.samples.size(), programFrames());
  EXPECT_EQ(device.samples.size(), programFrames());
  // Nothing changed meanwhile: both streams are the same sound.
  EXPECT_EQ(device.samples, recording.samples);
  EXPECT_EQ(m().audio.renderedFrames(), programFrames());
}

// The live stream runs ahead as far as the device draws it (a device
// whose clock runs fast does); without a device nothing is rendered ahead.
TEST_F(AudioAhead, AsFarAsTheDeviceDrawsAndOnlyForADevice) {
  EXPECT_EQ(m().audio.renderAhead(100000), 100000u);
  EXPECT_EQ(device.samples.size(), 100000u);
  m().audio.detach(&device);
  advanceMs(200);
  EXPECT_EQ(m().audio.renderAhead(512), 0u);
  EXPECT_EQ(recording.samples.size(), programFrames());
}

// The device's thread renders on while the program's moment moves, and
// stops once it has stood still longer than a program waiting for a
// retrace would keep it.
TEST(HeldUpWatch, GoesOnWhileTheProgramsMomentMoves) {
  constexpr std::int64_t ms = 1'000'000;
  pc::HeldUpWatch watch;
  struct Step {
    std::uint64_t moment;
    std::int64_t hostMs;
    bool goingOn;
  } steps[] = {
      {100, 0, true},    {100, 14, true},   // a frame's wait
      {700, 15, true},   {700, 165, true},  // standing still up to the limit
      {700, 166, false},                    // held up
      {700, 400, false}, {701, 401, true},  // going on again
  };
  for (const Step& s : steps)
    EXPECT_EQ(watch.goingOn(s.moment, s.hostMs * ms), s.goingOn) << s.moment << " at " << s.hostMs << " ms";
}

// A change made while the device is ahead: the device hears it in its very
// next samples, the recording at the change's own moment.
TEST_F(AudioAhead, AChangeMadeBehindTheDeviceIsHeardInItsNextSamples) {
  advanceMs(10);
  const std::size_t changedAt = programFrames();
  ASSERT_EQ(m().audio.renderAhead(2000), 2000u);
  SpeakerTone(1000);
  ASSERT_EQ(m().audio.renderAhead(500), 500u);
  ASSERT_EQ(device.samples.size(), changedAt + 2500);
  for (std::size_t i = 0; i < changedAt + 2000; ++i) ASSERT_EQ(device.samples[i], 0) << i;
  EXPECT_NE(device.samples[changedAt + 2000], 0);
  advanceMs(100);
  ASSERT_EQ(recording.samples.size(), programFrames());
  for (std::size_t i = 0; i + 1 < changedAt; ++i) ASSERT_EQ(recording.samples[i], 0) << i;
  EXPECT_NE(recording.samples[changedAt + 1], 0);
}

// The program writes to the chips and moves on; the recording it makes is
// the same byte for byte whether a device's thread renders the live stream
// beside it meanwhile or not.
std::vector<std::int16_t> PlayChips(bool withDevice) {
  pc::Machine::reset();
  pc::Machine& m = pc::Machine::get();
  Capture device(true), recording;
  m.audio.attach(&recording);
  if (withDevice) m.audio.attach(&device);
  auto opl = [](int reg, int value) {
    pc::outp(0x388, static_cast<std::uint8_t>(reg));
    pc::outp(0x389, static_cast<std::uint8_t>(value));
  };
  for (auto [reg, value] :
       {std::pair{0x20, 0x01}, {0x23, 0x01}, {0x40, 0x3F}, {0x43, 0x00}, {0x63, 0xF0}, {0x83, 0x00}, {0xA0, 0x44}})
    opl(reg, value);
  std::atomic<bool> stop{false};
  std::thread deviceThread([&] {
    while (withDevice && !stop.load()) {
      m.audio.renderAhead(64);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  for (int i = 0; i < 300; ++i) {
    opl(0xB0, (i & 1) ? 0x32 : 0x12);  // key on and off
    SpeakerTone(200 + static_cast<unsigned>(i));
    m.advanceTo(m.now() + pc::ClocksFromMilliseconds(1));
    m.audio.flush();
  }
  stop.store(true);
  deviceThread.join();
  EXPECT_EQ(recording.samples.size(), Audio::FrameAt(m.now()));
  if (withDevice) {
    EXPECT_GE(device.samples.size(), recording.samples.size());
  }
  m.audio.detach(&device);
  m.audio.detach(&recording);
  return recording.samples;
}

class AudioAheadAlone : public support::MachineTest {};

TEST_F(AudioAheadAlone, ARecordingIsTheSameWithADeviceThreadBesideIt) {
  const std::vector<std::int16_t> alone = PlayChips(false);
  const std::vector<std::int16_t> beside = PlayChips(true);
  ASSERT_EQ(alone.size(), beside.size());
  EXPECT_TRUE(alone == beside);
}

}  // namespace
