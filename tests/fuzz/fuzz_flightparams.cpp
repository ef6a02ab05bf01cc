// Feeds arbitrary bytes to the .FM reader as a file: it must never read or
// write out of bounds, and whatever it accepts must be finite.
#include <unistd.h>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "flight/FlightParams.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = "fuzz_flightparams_" + std::to_string(getpid()) + ".FM";
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  } else {
    return 0;
  }
  FlightParams params;
  FlightParamError error;
  if (LoadFlightParams(path.c_str(), params, &error)) {
    const double values[] = {params.Gravity, params.Weight,     params.WingSpan,
                             params.Engine,  params.LiftFactor, params.DragFactor};
    for (double v : values) {
      if (!std::isfinite(v)) std::abort();
    }
  }
  std::remove(path.c_str());
  return 0;
}
