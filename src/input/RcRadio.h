// The RC transmitter's receiver: the trainer signal's pulses arrive on the
// parallel port's interrupt line (IRQ 7, interrupt 0Fh); the pulse handler
// measures the time since the previous pulse with PIT channel 0 and stores
// it as the value of the next channel, eight channels after each sync gap.
// The frame loop asks for the value of a control function, not a channel.
#pragma once

#include <cstdint>

#include "platform/dos/Interrupts.h"

// Control functions as the setup lists them.
inline constexpr int kFunctionAileron = 0;
inline constexpr int kFunctionElevator = 1;
inline constexpr int kFunctionThrottle = 2;
inline constexpr int kFunctionRudder = 3;
inline constexpr int kRadioFunctions = 9;
inline constexpr int kRadioChannels = 8;

// PIT counts that decode as a centred stick (1.509 ms in mode 3), and the
// largest decoded value that is still a channel; above it is a sync gap.
inline constexpr int kRadioOffset = 3600;
inline constexpr int kSyncThreshold = 10000;
// The offsets a transmitter may be given instead (0.42 to 4.19 ms).
inline constexpr int kRadioOffsetMin = 1000;
inline constexpr int kRadioOffsetMax = 10000;
// PIT counts a second in mode 3, for the offset's length in milliseconds.
inline constexpr double kRadioCountsPerSecond = 2386364.0;

// A receiver offset as the pilot writes it: whole PIT counts from
// kRadioOffsetMin to kRadioOffsetMax, or TEST's ADJUSTVALUE as it shows
// it, its minus sign and all (-3650 is 3650). False, leaving `offset`, for
// anything else.
bool ParseRadioOffset(const char* text, int& offset);

// What the pulse handler writes, and nothing else does.
struct RcPulses {
  volatile std::int16_t ChannelWidth[kRadioChannels] = {};
  volatile std::int16_t ChannelIndex = 0;
  volatile std::uint16_t LastCount = 0;
};

// A new RcRadio is not installed and has seen no pulse.
class RcRadio {
 public:
  // Builds the function map from the setup's channel tables (eight entries
  // each: the function a channel carries, and nonzero when it is reversed),
  // hooks interrupt 0Fh, unmasks IRQ 7 and enables the port's interrupt.
  void Install(const std::int16_t* channelFunction, const std::int16_t* channelReversed);
  // Disables the port's interrupt, masks IRQ 7 and puts interrupt 0Fh back.
  void Remove();
  // The last decoded value of the channel that carries function (0..8),
  // negated when that channel is reversed; 0 when no channel carries it.
  std::int16_t Value(int function) const;

  RcPulses Pulses;
  // The counts the pulse handler takes off every interval: a centred stick
  // of this transmitter decodes as 0.
  std::uint16_t Offset = kRadioOffset;

 private:
  std::int16_t FunctionChannel[kRadioFunctions] = {};
  std::int16_t ChannelReversed[kRadioChannels] = {};
  pc::InterruptHandler OldIrq7Handler = nullptr;
};

extern RcRadio rcRadio;

// The pulse handler on interrupt 0Fh.
void RcPulseHandler();
