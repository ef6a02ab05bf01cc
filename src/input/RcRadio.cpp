/*
 * Decodes the intervals between pulses into channel values. Install builds the channel map, then
 * opens the hardware path; from there RcPulseHandler runs on IRQ 7 and fills rcRadio.Pulses, which
 * Value reads back through the map. Remove puts back the vector that Install saved, so it belongs
 * after Install.
 */
#include "input/RcRadio.h"

#include <charconv>
#include <cstring>

#include "platform/dos/Interrupts.h"
#include "platform/dos/Ports.h"
#include "platform/dos/Truncate.h"

RcRadio rcRadio;

namespace {

constexpr int kIrq7Vector = 0x0F;
constexpr std::uint16_t kPitControl = 0x43;
constexpr std::uint16_t kPitChannel0 = 0x40;
constexpr std::uint16_t kPicCommand = 0x20;
constexpr std::uint16_t kPicMask = 0x21;
constexpr std::uint16_t kLptControl = 0x37A;
constexpr std::uint8_t kIrq7Bit = 0x80;
constexpr std::uint8_t kLptIrqOn = 0x14;   // interrupt enabled, outputs high
constexpr std::uint8_t kLptIrqOff = 0x04;  // interrupt disabled, outputs high
constexpr std::uint8_t kEndOfInterrupt = 0x20;

}  // namespace

void RcPulseHandler() {
  RcPulses& p = rcRadio.Pulses;
  // Latching freezes the count, so the two reads below give halves of one value.
  pc::outp(kPitControl, 0x00);  // latch channel 0
  const unsigned low = pc::inp(kPitChannel0);
  const unsigned high = pc::inp(kPitChannel0);
  const auto count = static_cast<std::uint16_t>(low | (high << 8));
  // The count falls with time: the previous latch minus this one is the
  // time since the previous pulse, right across the counter's reload.
  const std::int16_t width = pc::WrapToInt16(p.LastCount - count - rcRadio.Offset);
  p.LastCount = count;
  // With Offset 3600, an interval of 4100 counts stores 500, while one of 20000 gives 16400, a
  // sync gap; index -1 then becomes 0 below, so the next pulse fills channel 0.
  if (width > kSyncThreshold) {
    p.ChannelIndex = -1;
  } else {
    p.ChannelWidth[p.ChannelIndex] = width;
  }
  p.ChannelIndex = static_cast<std::int16_t>(p.ChannelIndex + 1);
  // Keeps the next write inside the array when no gap follows channel 7.
  if (p.ChannelIndex == kRadioChannels) p.ChannelIndex = 0;
  pc::outp(kPicCommand, kEndOfInterrupt);
}

void RcRadio::Install(const std::int16_t* channelFunction, const std::int16_t* channelReversed) {
  for (int f = 0; f < kRadioFunctions; ++f) {
    FunctionChannel[f] = -1;
    for (int c = 0; c < kRadioChannels; ++c) {
      // The lowest channel wins when several carry the same function.
      if (channelFunction[c] == f) {
        FunctionChannel[f] = static_cast<std::int16_t>(c);
        break;
      }
    }
  }
  for (int c = 0; c < kRadioChannels; ++c) ChannelReversed[c] = channelReversed[c];

  OldIrq7Handler = pc::getvect(kIrq7Vector);
  // The handler is in place before the mask opens and the port can interrupt.
  pc::setvect(kIrq7Vector, RcPulseHandler);
  pc::outp(kPicMask, static_cast<std::uint8_t>(pc::inp(kPicMask) & ~kIrq7Bit));
  pc::outp(kLptControl, kLptIrqOn);
}

void RcRadio::Remove() {
  pc::outp(kLptControl, kLptIrqOff);
  pc::outp(kPicMask, static_cast<std::uint8_t>(pc::inp(kPicMask) | kIrq7Bit));
  pc::setvect(kIrq7Vector, OldIrq7Handler);
}

std::int16_t RcRadio::Value(int function) const {
  if (function < 0 || function >= kRadioFunctions) return 0;
  const int c = FunctionChannel[function];
  if (c < 0) return 0;
  // Keeps the pulse handler from storing a width during the read.
  pc::disable();
  const std::int16_t width = Pulses.ChannelWidth[c];
  pc::enable();
  if (!ChannelReversed[c]) return width;
  // -(-32768) stays -32768, as the 16-bit negation gives it.
  return pc::WrapToInt16(-width);
}

bool ParseRadioOffset(const char* text, int& offset) {
  if (text == nullptr) return false;
  const char* begin = text;
  const char* end = text + std::strlen(text);
  if (begin != end && *begin == '-') ++begin;
  // Digits only: no sign of its own, no blank, no fraction.
  if (begin == end || *begin < '0' || *begin > '9') return false;
  int value = 0;
  const auto [next, error] = std::from_chars(begin, end, value);
  // Trailing text, as in 3600x, leaves next short of end; a number too large for int sets error.
  if (error != std::errc() || next != end || value < kRadioOffsetMin || value > kRadioOffsetMax) return false;
  offset = value;
  return true;
}
