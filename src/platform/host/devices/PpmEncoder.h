#pragma once
// A transmitter for pilots without a cable: stick positions become the
// channel intervals of a PPM train, as a trainer output sends them. A
// position of -1.0 gives 1.0 ms, 0 gives 1.5 ms, +1.0 gives 2.0 ms; the
// parallel port's pulse-train source adds the sync gap that fills each
// 22.5 ms frame. Pure code.
#include <array>
#include <vector>

namespace pc {

constexpr int kPpmChannels = 8;
constexpr int kPpmMinUs = 1000;
constexpr int kPpmMaxUs = 2000;
constexpr int kPpmFrameUs = 22500;
// Shortest sync gap: well above the receiver's 5.7 ms sync threshold.
constexpr int kPpmMinSyncUs = 6000;

// Channel interval in microseconds for one position (clamped; NaN centres).
int PpmIntervalFor(double position);

// The intervals of one frame for eight channel positions.
std::vector<int> PpmFrame(const std::array<double, kPpmChannels>& positions);

// Channel positions from a gamepad laid out as a mode-2 transmitter:
// aileron on the right stick's X, elevator on its Y, throttle on the left
// stick's Y, rudder on its X (SDL axis order left X, left Y, right X,
// right Y; up is negative there, so Y is turned over), and the four buttons
// as switch channels (held = 2.0 ms).
std::array<double, kPpmChannels> PpmPositionsFromGamepad(const std::array<double, 4>& axes,
                                                         const std::array<bool, 4>& buttons);

}  // namespace pc
