// Pieces of input scripts that fly the simulator, for tests to put
// together with their own lines.
#pragma once

#include <string>

namespace support {

// The take-off from the runway: full throttle (F4) at `atMs`, then a second
// later three Down a tenth of a second apart (elevator -30: the nose up).
inline std::string TakeOff(int atMs) {
  const auto at = [atMs](int later) { return "at " + std::to_string(atMs + later); };
  return at(0) + " key F4\n" + at(1000) + " key Down\n" + at(1100) + " key Down\n" + at(1200) + " key Down\n";
}

}  // namespace support
