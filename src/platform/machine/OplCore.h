#pragma once
// The OPL2's sound, one sample per chip cycle of 72 master clocks (49 716 Hz
// on a 3.58 MHz card), as the Nuked OPL3 emulator (version 1.7.4, by Alexey
// Khokholov, GNU LGPL 2.1 or later) computes it, cut down to the OPL2: the
// nine channels of the first register bank. The second bank, the OPL3 mode
// and the four-operator channels cannot be reached through an OPL2's ports,
// so they are not computed; everything else (the operators' order within a
// sample, the feedback, the rhythm section, the noise, tremolo and
// vibrato, and the write buffer that takes register writes two samples
// apart) follows that emulator step for step, so the samples are the same
// as that emulator's left channel, sample for sample.
//
// The stream has that emulator's stream latency too: the first sample out
// is silence and each later one is the chip's sample from one call before.
#include <array>
#include <cstddef>
#include <cstdint>

namespace pc {

class OplCore {
 public:
  OplCore();
  OplCore(const OplCore&) = delete;  // slots and channels point into it
  OplCore& operator=(const OplCore&) = delete;

  // Power-on state.
  void reset();
  // A write of `value` to register `reg` (0..255), taking effect at least
  // two samples after the write before it.
  void write(int reg, std::uint8_t value);
  // The next `count` samples.
  void render(std::int16_t* out, std::size_t count);

 private:
  struct Channel;
  struct Slot {
    Channel* channel = nullptr;
    std::int16_t out = 0;
    std::int16_t fbmod = 0;
    const std::int16_t* mod = nullptr;
    std::int16_t prout = 0;
    std::int16_t egRout = 0x1FF;
    std::int16_t egOut = 0x1FF;
    std::uint8_t egGen = 0;
    std::uint8_t egRate = 0;
    std::uint8_t egKsl = 0;
    const std::uint8_t* trem = nullptr;
    std::uint8_t regVib = 0, regType = 0, regKsr = 0, regMult = 0, regKsl = 0, regTl = 0;
    std::uint8_t regAr = 0, regDr = 0, regSl = 0, regRr = 0, regWf = 0;
    std::uint8_t key = 0;
    std::uint32_t pgPhase = 0;
  };
  struct Channel {
    Slot* slots[2] = {nullptr, nullptr};
    const std::int16_t* out[4] = {nullptr, nullptr, nullptr, nullptr};
    std::uint8_t chtype = 0;
    std::uint16_t fNum = 0;
    std::uint8_t block = 0;
    std::uint8_t fb = 0;
    std::uint8_t con = 0;
    std::uint8_t alg = 0;
    std::uint8_t ksv = 0;
  };
  struct PendingWrite {
    std::uint64_t time = 0;
    std::uint16_t reg = 0;  // bit 9: pending
    std::uint8_t data = 0;
  };
  static constexpr std::size_t kWriteBuffer = 1024;
  static constexpr std::uint64_t kWriteDelay = 2;

  std::int16_t generate();
  void writeRegister(int reg, std::uint8_t v);

  void envelopeUpdateKsl(Slot& s);
  std::uint8_t envelopeCalcRate(const Slot& s, std::uint8_t regRate) const;
  void envelopeUpdateRate(Slot& s);
  void envelopeCalc(Slot& s);
  void envelopeKeyOn(Slot& s, std::uint8_t type);
  void envelopeKeyOff(Slot& s, std::uint8_t type);
  void phaseGenerate(Slot& s);
  void slotGenerate(Slot& s) { slotGeneratePhase(s, static_cast<std::uint16_t>((s.pgPhase >> 9) + *s.mod)); }
  static void slotGeneratePhase(Slot& s, std::uint16_t phase);
  static void slotCalcFb(Slot& s);
  void channelSetupAlg(Channel& c);
  void channelUpdateRhythm(std::uint8_t data);
  void channelWriteAB(Channel& c);
  std::uint16_t rhythmPhaseBit() const;
  void generateRhythm1();
  void generateRhythm2();

  std::array<Channel, 9> channel_{};
  std::array<Slot, 18> slot_{};
  std::uint16_t timer_ = 0;
  std::uint8_t nts_ = 0;
  std::uint8_t rhy_ = 0;
  std::uint8_t vibpos_ = 0;
  std::uint8_t vibshift_ = 1;
  std::uint8_t tremolo_ = 0;
  std::uint8_t tremolopos_ = 0;
  std::uint8_t tremoloshift_ = 4;
  std::uint32_t noise_ = 0x306600;
  std::int16_t zeromod_ = 0;

  // The stream: the sample before the one last made, and whether the
  // first call has passed.
  std::int16_t last_ = 0;
  bool started_ = false;

  std::array<PendingWrite, kWriteBuffer> writes_{};
  std::uint64_t writeSampleCount_ = 0;
  std::uint32_t writeCur_ = 0;
  std::uint32_t writeLast_ = 0;
  std::uint64_t writeLastTime_ = 0;
};

}  // namespace pc
