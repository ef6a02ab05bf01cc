// The FM driver against the emulated OPL2: detection, reset, voices and the
// bit fields of the per-channel registers.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "SoundTestSupport.h"
#include "platform/machine/Machine.h"
#include "sound/FmDriver.h"
#include "support/FreshState.h"
#include "support/PortSpy.h"

namespace {

// Offset of the first operator of channels 1 to 9; the second lies 3 higher. Channel 4, for
// example, has offset 08h, so its 20h group is registers 28h and 2Bh.
constexpr std::uint8_t kOp[9] = {0x00, 0x01, 0x02, 0x08, 0x09, 0x0A, 0x10, 0x11, 0x12};
// Bytes 2g and 2g + 1 go to the first and second operator in register group g (20h, 40h, 60h, 80h,
// E0h). A voice load does not write the eleventh byte.
constexpr std::uint8_t kDefaultBytes[11] = {0x01, 0x11, 0x4F, 0x00, 0xF1, 0xF2, 0x53, 0x74, 0x00, 0x00, 0x00};

// Calls the driver directly, without the sound module. Nothing is detected in SetUp, so a test
// that needs a chip in its reset state calls Initialise first, while the detection tests start
// from an untouched one.
class FmDriverTest : public support::MachineTest {
 protected:
  void SetUp() override {
    support::MachineTest::SetUp();
    spy = std::make_unique<support::PortSpy>(0x388, 0x389, &pc::Machine::get().opl2);
  }
  // The chip found and reset, the log empty.
  void Initialise() {
    // A failed ASSERT leaves only this helper; the calling test is marked as failed but runs on.
    ASSERT_EQ(FmDetect(), 1);
    FmInit();
    spy->clear();
  }
  // What the driver wrote is what the chip holds.
  void TearDown() override {
    if (chipBehind) ExpectChipHoldsWhatWasWritten(*spy);
  }
  // A test that swaps in a spy with nothing behind it sets this to false, since the chip then
  // receives none of the recorded writes.
  bool chipBehind = true;
  std::unique_ptr<support::PortSpy> spy;
};

TEST_F(FmDriverTest, DetectFindsTheEmulatedChipAndBuildsTheDefaultVoice) {
  // The filler makes sure that the zeros checked below were written by detection and not there
  // before.
  std::memset(&fmDriver.defaultVoice, 0xAA, sizeof fmDriver.defaultVoice);
  ASSERT_EQ(FmDetect(), 1);

  // Both timers are masked and their flags reset, timer 1 is loaded with FFh and started by 21h,
  // and at the end the timers are masked and reset again.
  const std::vector<std::pair<std::uint8_t, std::uint8_t>> sequence = {
      {0x01, 0x00}, {0x04, 0x60}, {0x04, 0x80}, {0x02, 0xFF}, {0x04, 0x21}, {0x04, 0x60}, {0x04, 0x80}};
  EXPECT_EQ(spy->registerWrites, sequence);

  // Four bytes take in the terminating zero after the three letters.
  EXPECT_EQ(std::memcmp(fmDriver.defaultVoice.signature, "SBI", 4), 0);
  EXPECT_STREQ(fmDriver.defaultVoice.name, "SBFM Default Voice");
  EXPECT_EQ(std::memcmp(fmDriver.defaultVoice.instrument, kDefaultBytes, 11), 0);
  for (std::uint8_t b : fmDriver.defaultVoice.reserved) EXPECT_EQ(b, 0);
}

TEST_F(FmDriverTest, DetectReadsTheStatusBeforeAndAfterTimerOne) {
  ASSERT_EQ(FmDetect(), 1);
  // Each register write ends with reads of 389h, so the only index writes
  // that follow a read of 388h are the ones after the two status reads.
  std::vector<std::uint8_t> status;
  // The seven reads of 388h inside a register write are followed by a write to 389h, so they are
  // not taken for a status read.
  for (std::size_t i = 1; i < spy->log.size(); ++i) {
    const support::PortAccess& a = spy->log[i];
    const support::PortAccess& prev = spy->log[i - 1];
    if (a.write && a.port == 0x388 && !prev.write && prev.port == 0x388) status.push_back(prev.value);
  }
  ASSERT_EQ(status.size(), 2u);
  // The mask keeps the three flag bits: IRQ (80h), timer 1 (40h) and timer 2 (20h).
  EXPECT_EQ(status[0] & 0xE0, 0x00);  // before timer 1 starts
  EXPECT_EQ(status[1] & 0xE0, 0xC0);  // timer 1 has run out: its flag and the IRQ flag
  // Between the start of timer 1 and the second status read: the delay of
  // 144 reads.
  std::size_t delayReads = 0;
  // Walks backwards from the end. Each write met on the way restarts the count, which drops the
  // reads belonging to the closing register writes, and the data write 21h that started timer 1
  // ends the walk. The reads of 389h after that write are passed over.
  for (std::size_t i = spy->log.size(); i-- > 0;) {
    const support::PortAccess& a = spy->log[i];
    if (a.write) {
      if (a.port == 0x389 && a.value == 0x21) break;
      delayReads = 0;
      continue;
    }
    if (a.port == 0x388) ++delayReads;
  }
  EXPECT_EQ(delayReads, 145u);  // the delay and the status read itself
}

TEST_F(FmDriverTest, DetectWithoutAChipAnswersZeroAndKeepsTheDefaultVoice) {
  spy = std::make_unique<support::PortSpy>(0x388, 0x389, nullptr);  // nothing behind the ports
  chipBehind = false;
  // Any byte that detection touched before giving up would no longer be AAh.
  std::memset(&fmDriver.defaultVoice, 0xAA, sizeof fmDriver.defaultVoice);
  EXPECT_EQ(FmDetect(), 0);
  for (std::size_t i = 0; i < sizeof fmDriver.defaultVoice; ++i)
    EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(&fmDriver.defaultVoice)[i], 0xAA);
}

TEST_F(FmDriverTest, RegisterWriteWaitsSevenAndThirtyFiveReads) {
  pc::Time before = pc::Machine::get().now();
  FmWriteRegister(0xA3, 0x5C);
  // One index write, 7 reads, one data write and 35 reads make 44 accesses, at log places 0, 1-7,
  // 8 and 9-43.
  ASSERT_EQ(spy->log.size(), 44u);
  EXPECT_TRUE(spy->log[0].write);
  EXPECT_EQ(spy->log[0].port, 0x388);
  EXPECT_EQ(spy->log[0].value, 0xA3);
  for (int i = 1; i <= 7; ++i) EXPECT_FALSE(spy->log[i].write || spy->log[i].port != 0x388) << i;
  EXPECT_TRUE(spy->log[8].write);
  EXPECT_EQ(spy->log[8].port, 0x389);
  EXPECT_EQ(spy->log[8].value, 0x5C);
  for (int i = 9; i < 44; ++i) EXPECT_FALSE(spy->log[i].write || spy->log[i].port != 0x389) << i;
  // Time passes only through the port accesses themselves, so the number of reads is the length of
  // the wait.
  EXPECT_EQ(pc::Machine::get().now() - before, 44 * pc::kPortAccessCost);
}

TEST_F(FmDriverTest, InitResetsTheChipAndLoadsTheDefaultVoiceEverywhere) {
  ASSERT_EQ(FmDetect(), 1);
  // Stale values in the shadows show that FmInit clears them as well as the chip's registers.
  for (int n = 0; n < 9; ++n) fmDriver.shadowA0[n] = fmDriver.shadowB0[n] = fmDriver.shadowC0[n] = 0x77;
  FmInit();
  // Both depth bits are set and rhythm mode is off.
  EXPECT_EQ(spy->registers[0xBD], 0xC0);
  EXPECT_EQ(spy->registers[0x08], 0x00);
  EXPECT_EQ(spy->registers[0x01], 0x20);  // left by the last voice load
  EXPECT_EQ(fmDriver.shadowBD, 0xC0);
  EXPECT_EQ(fmDriver.shadow08, 0x00);
  for (int n = 0; n < 9; ++n) {
    EXPECT_EQ(fmDriver.shadowA0[n], 0);
    EXPECT_EQ(fmDriver.shadowB0[n], 0);
    EXPECT_EQ(fmDriver.shadowC0[n], 0);
    EXPECT_EQ(spy->registers[0xA0 + n], 0);
    EXPECT_EQ(spy->registers[0xB0 + n], 0);
    EXPECT_EQ(spy->registers[0xC0 + n], 0);
    const int groups[5] = {0x20, 0x40, 0x60, 0x80, 0xE0};
    for (int g = 0; g < 5; ++g) {
      EXPECT_EQ(spy->registers[groups[g] + kOp[n]], kDefaultBytes[2 * g]) << n << " " << g;
      EXPECT_EQ(spy->registers[groups[g] + kOp[n] + 3], kDefaultBytes[2 * g + 1]) << n << " " << g;
    }
  }
}

TEST_F(FmDriverTest, SetVoiceWritesTenOperatorBytesInOrderAndLeavesC0Alone) {
  Initialise();
  FmVoice voice{};
  // All eleven values differ, so a swapped pair would show; the last one, 1Ah, must not turn up in
  // the writes.
  for (int i = 0; i < 11; ++i) voice.instrument[i] = static_cast<std::uint8_t>(0x10 + i);
  for (int channel = 1; channel <= 9; ++channel) {
    FmSetFeedback(channel, 6);
    FmSetConnection(channel, 1);
    spy->clear();
    FmSetVoice(channel, voice);
    int op = kOp[channel - 1];
    // Register 01h comes first because its bit 20h enables waveform selection, which the E0h group
    // needs to take effect.
    const std::vector<std::pair<std::uint8_t, std::uint8_t>> expected = {
        {0x01, 0x20},      {0x20 + op, 0x10}, {0x23 + op, 0x11}, {0x40 + op, 0x12},
        {0x43 + op, 0x13}, {0x60 + op, 0x14}, {0x63 + op, 0x15}, {0x80 + op, 0x16},
        {0x83 + op, 0x17}, {0xE0 + op, 0x18}, {0xE3 + op, 0x19}};
    EXPECT_EQ(spy->registerWrites, expected) << "channel " << channel;
    // Feedback 6 shifted left by one, plus connection 1, is 0Dh. It survives the voice load, so a
    // caller sets these two fields separately.
    EXPECT_EQ(spy->registers[0xC0 + channel - 1], 0x0D) << "channel " << channel;
    EXPECT_EQ(fmDriver.shadowC0[channel - 1], 0x0D);
  }
}

// One bit-field operation, the register it writes and what the register
// holds afterwards, starting from a register whose other fields are set.
struct FieldCase {
  const char* name;
  void (*op)(int channel, int value);
  std::uint8_t* shadow;
  std::uint8_t before;
  int value;
  std::uint8_t reg;  // register base: A0h, B0h or C0h
  std::uint8_t after;
};

TEST_F(FmDriverTest, BitFieldsKeepTheOtherFieldsOfTheirRegister) {
  // Block 5 is 14h in place, so 23h (key on, F-number high bits 3) becomes 37h. Feedback 13 is cut
  // to 5, or 0Ah in place, and with the connection bit kept gives 0Bh. Connection 2 has its lowest
  // bit clear and so gives 0.
  const FieldCase cases[] = {
      {"block 5", FmSetBlock, fmDriver.shadowB0, 0x23, 5, 0xB0, 0x37},
      {"block 0", FmSetBlock, fmDriver.shadowB0, 0x3F, 0, 0xB0, 0x23},
      {"feedback 5", FmSetFeedback, fmDriver.shadowC0, 0x01, 5, 0xC0, 0x0B},
      {"feedback 13 keeps 3 bits", FmSetFeedback, fmDriver.shadowC0, 0x0F, 13, 0xC0, 0x0B},
      {"additive", FmSetConnection, fmDriver.shadowC0, 0x0E, 1, 0xC0, 0x0F},
      {"connection 2 is FM", FmSetConnection, fmDriver.shadowC0, 0x0F, 2, 0xC0, 0x0E},
  };
  Initialise();
  for (const auto& c : cases) {
    for (int channel : {1, 5, 9}) {
      int n = channel - 1;
      // The driver builds the new register value from its shadow, so setting the shadow is enough
      // to prepare the starting state.
      c.shadow[n] = c.before;
      spy->clear();
      c.op(channel, c.value);
      EXPECT_EQ(c.shadow[n], c.after) << c.name << " channel " << channel;
      ASSERT_EQ(spy->registerWrites.size(), 1u) << c.name;
      EXPECT_EQ(spy->registerWrites[0].first, c.reg + n) << c.name;
      EXPECT_EQ(spy->registerWrites[0].second, c.after) << c.name;
    }
  }
}

TEST_F(FmDriverTest, FNumberSplitsIntoA0AndTheLowBitsOfB0) {
  const struct {
    int fnumber;
    std::uint8_t a0, b0;
  } cases[] = {{0x2AB, 0xAB, 0x3E}, {0, 0x00, 0x3C}, {1023, 0xFF, 0x3F}, {1100, 0x4C, 0x3C}};
  // The F-number is cut to ten bits: 1100 = 44Ch leaves 04Ch, so A0h gets 4Ch and the high bits
  // are 0. For 2ABh the high bits are 2, and 3Ch with 2 gives 3Eh.
  Initialise();
  for (const auto& c : cases) {
    fmDriver.shadowB0[2] = 0x3D;  // key on, block 7, F-number high bits 1
    spy->clear();
    FmSetFNumber(3, c.fnumber);
    EXPECT_EQ(spy->registers[0xA2], c.a0) << c.fnumber;
    EXPECT_EQ(spy->registers[0xB2], c.b0) << c.fnumber;
    EXPECT_EQ(fmDriver.shadowA0[2], c.a0);
    EXPECT_EQ(fmDriver.shadowB0[2], c.b0);
  }
}

TEST_F(FmDriverTest, BlockOfEightOrMoreChangesNothing) {
  Initialise();
  FmSetBlock(4, 6);
  FmSetFNumber(4, 0x155);
  spy->clear();
  // Unlike feedback, a block too large is refused and not cut to three bits; 8 would otherwise
  // turn into block 0.
  for (int block : {8, 9, 255}) FmSetBlock(4, block);
  EXPECT_TRUE(spy->log.empty());
  // Block 6 is 18h in place, and F-number 155h adds its high bit 1.
  EXPECT_EQ(fmDriver.shadowB0[3], 0x19);
}

TEST_F(FmDriverTest, KeyOffWritesZeroAndKeyOnSoundsTheSameNoteAgain) {
  Initialise();
  FmSetBlock(2, 4);
  FmSetFNumber(2, 0x321);
  FmKeyOn(2);
  // Key on 20h, block 4 as 10h and the high bits 3 of 321h.
  EXPECT_EQ(spy->registers[0xB1], 0x33);

  spy->clear();
  FmKeyOff(2);
  EXPECT_EQ(spy->registerWrites, (std::vector<std::pair<std::uint8_t, std::uint8_t>>{{0xB1, 0x00}}));
  EXPECT_EQ(fmDriver.shadowB0[1], 0x13);  // block and F-number kept, key bit cleared

  // The chip's register is now 0, so the note comes from the shadow: 13h with the key bit is 33h
  // again.
  FmKeyOn(2);
  EXPECT_EQ(spy->registers[0xB1], 0x33);
  EXPECT_EQ(spy->registers[0xA1], 0x21);
}

TEST_F(FmDriverTest, CarrierVolumeWritesTheCarrierLevelOfChannelsOneToThree) {
  Initialise();
  const struct {
    int channel, volume;
    std::uint8_t reg, value;
  } cases[] = {{1, 0, 0x43, 0x3F}, {2, 63, 0x44, 0x00}, {3, 20, 0x45, 0x2B}};
  // The register holds attenuation, so the value is 63 minus the volume: volume 20 gives 43 = 2Bh,
  // and full volume 63 gives 0.
  for (const auto& c : cases) {
    spy->clear();
    FmSetCarrierVolume(c.channel, c.volume);
    EXPECT_EQ(spy->registerWrites, (std::vector<std::pair<std::uint8_t, std::uint8_t>>{{c.reg, c.value}}));
  }
}

TEST_F(FmDriverTest, ChannelOutsideOneToNineIsIgnored) {
  Initialise();
  // Channels count from 1 but the shadows from 0, so channel 0 would reach the element before the
  // array and channel 10 the one after it.
  for (int channel : {0, 10, -1}) {
    FmSetFNumber(channel, 100);
    FmSetBlock(channel, 1);
    FmSetFeedback(channel, 1);
    FmSetConnection(channel, 1);
    FmKeyOn(channel);
    FmKeyOff(channel);
    FmSetVoice(channel, fmDriver.defaultVoice);
  }
  // This covers FmSetVoice's write to register 01h too, which is not tied to a channel.
  EXPECT_TRUE(spy->log.empty());
}

}  // namespace
