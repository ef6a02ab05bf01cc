#include "shell/ExitReport.h"

namespace {

// 32-bit products that wrap instead of overflowing.
std::int32_t Times(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

}  // namespace

void PrintExitReport(std::int32_t elapsedTicks, std::int32_t frames, std::int32_t frameTimeUs, std::int32_t dumpTimeUs,
                     bool useTimer, bool timeDump, std::FILE* out) {
  std::fprintf(out, "\n\n");
  std::fprintf(out, "Thank you for flying with SKYRIG.\n\n");
  std::fprintf(out, "We hope you enjoyed the flight and that\n");
  std::fprintf(out, "you will fly with us again.\n\n");

  // Also ends here for a run across midnight, whose tick count is negative.
  if (elapsedTicks <= 20) return;

  std::fprintf(out, "Tour Statistics :\n");
  // 18.2 ticks per second, in whole seconds; at least 1 here.
  std::int32_t seconds = Times(elapsedTicks, 10) / 182;
  if (seconds < 1) seconds = 1;                           // only a tick count beyond any day gets here
  const std::int32_t rate = Times(frames, 10) / seconds;  // ten times the frame rate
  std::fprintf(out, "\nAverage Frames per second : %d.%d\n", static_cast<int>(rate / 10), static_cast<int>(rate % 10));

  if (useTimer)
    std::fprintf(out, "\nFrametime (Timed)         : %ld uS\n", static_cast<long>(frameTimeUs));
  else
    std::fprintf(out, "\nFrametime (Calculated)    : %ld uS\n", static_cast<long>(frameTimeUs));

  if (timeDump) std::fprintf(out, "\nGraph Buffer Dumptime     : %ld uS\n", static_cast<long>(dumpTimeUs));
}
