#include "platform/host/devices/PpmEncoder.h"

#include <algorithm>
#include <cmath>

namespace pc {

int PpmIntervalFor(double position) {
  if (!std::isfinite(position)) position = 0;
  position = std::clamp(position, -1.0, 1.0);
  double us = 1500.0 + 500.0 * position;
  return static_cast<int>(std::lround(us));
}

std::vector<int> PpmFrame(const std::array<double, kPpmChannels>& positions) {
  std::vector<int> frame;
  frame.reserve(kPpmChannels);
  for (double p : positions) frame.push_back(PpmIntervalFor(p));
  return frame;
}

std::array<double, kPpmChannels> PpmPositionsFromGamepad(const std::array<double, 4>& axes,
                                                         const std::array<bool, 4>& buttons) {
  std::array<double, kPpmChannels> p{};
  p[0] = axes[2];   // aileron: right stick X
  p[1] = -axes[3];  // elevator: right stick Y, up positive
  p[2] = -axes[1];  // throttle: left stick Y, up positive
  p[3] = axes[0];   // rudder: left stick X
  for (int i = 0; i < 4; ++i) p[4 + i] = buttons[i] ? 1.0 : -1.0;
  return p;
}

}  // namespace pc
