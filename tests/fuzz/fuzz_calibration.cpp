// Feeds arbitrary bytes to the joystick's calibration reader as joycal.cfg:
// it must never read or write out of bounds, and whatever it read, every
// axis gives a position without undefined behaviour (a scale that is not a
// number or zero included).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "input/Joystick.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = "fuzz_calibration_" + std::to_string(getpid()) + ".cfg";
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  } else {
    return 0;
  }
  Joystick stick;
  if (stick.LoadCalibration(path.c_str())) {
    for (int axis : {kAxis1X, kAxis1Y, kAxis2X, kAxis2Y}) {
      // The axis as the last reading left it, and as the port reads it now.
      volatile std::int16_t v = stick.Value(axis);
      (void)v;
    }
  }
  std::remove(path.c_str());
  return 0;
}
