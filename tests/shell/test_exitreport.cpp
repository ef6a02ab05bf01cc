#include "shell/ExitReport.h"

#include <gtest/gtest.h>

#include <string>

#include "Capture.h"

namespace {

const std::string kFarewell =
    "\n\n"
    "Thank you for flying with SKYRIG.\n\n"
    "We hope you enjoyed the flight and that\n"
    "you will fly with us again.\n\n";

struct ReportCase {
  std::int32_t ticks, frames, frameTime, dumpTime;
  bool useTimer, timeDump;
  std::string statistics;  // what follows the farewell
};

TEST(PrintExitReport, FarewellAndStatistics) {
  const ReportCase cases[] = {
      // 20 ticks or fewer, or a negative count across midnight: farewell only.
      {20, 500, 40000, 1000, true, true, ""},
      {0, 0, 50000, 0, false, false, ""},
      {-1570000, 100, 50000, 0, false, false, ""},
      // 21 ticks: seconds = 210 / 182 = 1, R = 100.
      {21, 10, 50000, 0, false, false,
       "Tour Statistics :\n"
       "\nAverage Frames per second : 10.0\n"
       "\nFrametime (Calculated)    : 50000 uS\n"},
      // seconds = 10000 / 182 = 54, R = 10000 / 54 = 185.
      {1000, 1000, 54321, 0, true, false,
       "Tour Statistics :\n"
       "\nAverage Frames per second : 18.5\n"
       "\nFrametime (Timed)         : 54321 uS\n"},
      // -d: timed frame time and the dump time.
      {1000, 1000, 54321, 1234, true, true,
       "Tour Statistics :\n"
       "\nAverage Frames per second : 18.5\n"
       "\nFrametime (Timed)         : 54321 uS\n"
       "\nGraph Buffer Dumptime     : 1234 uS\n"},
      // A whole hour at 70 frames per second: 65520 ticks, 252000 frames.
      {65520, 252000, 14285, 0, false, false,
       "Tour Statistics :\n"
       "\nAverage Frames per second : 70.0\n"
       "\nFrametime (Calculated)    : 14285 uS\n"},
      // No frames at all.
      {40, 0, 50000, 0, false, false,
       "Tour Statistics :\n"
       "\nAverage Frames per second : 0.0\n"
       "\nFrametime (Calculated)    : 50000 uS\n"},
  };
  for (const auto& c : cases) {
    const std::string text = CaptureOutput(
        [&](std::FILE* f) { PrintExitReport(c.ticks, c.frames, c.frameTime, c.dumpTime, c.useTimer, c.timeDump, f); });
    EXPECT_EQ(text, kFarewell + c.statistics) << c.ticks << " ticks, " << c.frames << " frames";
  }
}

TEST(PrintExitReport, TickCountsBeyondADayDoNotTrap) {
  // Far beyond any real count the products wrap; the report must still end.
  const std::string text =
      CaptureOutput([](std::FILE* f) { PrintExitReport(INT32_MAX, INT32_MAX, 1, 1, false, false, f); });
  EXPECT_EQ(text.rfind(kFarewell + "Tour Statistics :\n", 0), 0u);
}

}  // namespace
