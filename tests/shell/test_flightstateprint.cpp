/*
 * Fills a flight state with a different value in every printed field, captures what
 * PrintFlightState writes and checks the entire text, so that a swapped, missing or reordered
 * field shows. The memory figures are matched by pattern only, the fields exactly.
 */
#include "shell/FlightStatePrint.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "Capture.h"

namespace {

TEST(PrintFlightState, MemoryThenEveryFieldAnglesInDegrees) {
  FlightState fs{};
  FlightVars& s = fs.state;
  s.vt = 12.5f;
  s.alpha = 0.1f;
  s.beta = -0.05f;
  s.theta = 0.25f;
  s.phi = -1.0f;
  s.psi = 3.0f;
  s.pos_x = 100.0f;
  s.pos_y = -20.125f;
  s.pos_z = 1.5f;
  s.mom_x = 0.5f;
  s.mom_y = -0.75f;
  s.mom_z = 0.001f;
  s.power = 80.0f;
  s.throttle = 0.0f;
  s.elevator = -0.2f;
  s.aileron = 0.3f;
  s.rudder = 1234.5678f;
  fs.rates.vt = 99.0f;  // rates are not printed

  const std::string text = CaptureOutput([&](std::FILE* f) { PrintFlightState(fs, f); });

  const std::regex memory("Coreleft\t : [0-9]+ \nFarCoreleft : [0-9]+ \n\n");
  std::smatch m;
  // The match has to begin at the first character, so its length is also where the fields start.
  ASSERT_TRUE(std::regex_search(text, m, memory, std::regex_constants::match_continuous)) << text;

  const std::string expected =
      "\nvt\t\t12.500 "
      "\nalpha\t\t5.730 "  // 0.1 rad
      "\nbeta\t\t-2.865 "
      "\ntheta\t\t14.324 "
      "\nphi\t\t-57.296 "
      "\npsi\t\t171.887 "
      "\n\npos_x\t\t100.000 "
      "\npos_y\t\t-20.125 "
      "\npos_z\t\t1.500 "
      "\n\nmom_x\t\t0.500 "
      "\nmom_y\t\t-0.750 "
      "\nmom_z\t\t0.001 "
      "\n\npower\t\t80.000 "
      "\nthrottle\t\t0.000 "
      "\nelevator\t\t-0.200 "
      "\naileron\t\t0.300 "
      "\nrudder\t\t1234.568 ";
  EXPECT_EQ(text.substr(m.length()), expected);
}

}  // namespace
