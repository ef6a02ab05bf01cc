// Gusts and thermals end to end, headless: a script flown twice in the
// same air gives the same pictures, the air's level set by SKYRIG_WIND or
// by the keys gives the same flight, and the gusts and thermals move the
// airplane as a steady wind does not.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "SkyrigRun.h"
#include "support/FlightScript.h"
#include "support/TextFile.h"

namespace {

const auto& RunInAir = e2e::RunSkyrigInWind;

// The flight starts again at 3 s (key i), after any key has set the air,
// takes off at full throttle and is photographed climbing out.
const std::string kFlight = "at 3000 key i\n" + support::TakeOff(3500) +
                            "at 8000 screenshot a.png\n"
                            "at 11000 screenshot b.png\n"
                            "at 11100 key Esc\n";

// 4 m/s from the west, gusts 3, thermals 2.
const std::string kAirKeys =
    "at 300 text w\nat 400 text w\n"
    "at 500 text W\nat 600 text W\nat 700 text W\nat 800 text W\nat 900 text W\nat 1000 text W\n"
    "at 1100 text g\nat 1200 text g\nat 1300 text g\n"
    "at 1400 text t\nat 1500 text t\n";

TEST(SkyrigAirTest, TheSameScriptInTheSameAirFliesTheSameAndTheKeysSetWhatTheVariableDoes) {
  support::FlyingField first, second, byKeys, steady;
  const e2e::Run a = RunInAir(first, "4,270,3,2", kFlight);
  const e2e::Run b = RunInAir(second, "4,270,3,2", kFlight);
  const e2e::Run k = RunInAir(byKeys, nullptr, kAirKeys + kFlight);
  const e2e::Run s = RunInAir(steady, "4,270", kFlight);
  for (const e2e::Run* run : {&a, &b, &k, &s}) ASSERT_EQ(run->status, 0);
  for (const char* shot : {"a.png", "b.png"}) {
    const std::string one = support::ReadText(first.path(shot));
    ASSERT_FALSE(one.empty()) << shot;
    EXPECT_EQ(one, support::ReadText(second.path(shot))) << shot << ": flown twice";
    EXPECT_EQ(one, support::ReadText(byKeys.path(shot))) << shot << ": the same air, set two ways";
    EXPECT_NE(one, support::ReadText(steady.path(shot))) << shot << ": the gusts and thermals move the airplane";
  }
  EXPECT_EQ(support::ReadText(first.path("stderr.txt")), "");
}

}  // namespace
