// The heading a flight starts with in each wind.
#include <gtest/gtest.h>

#include "flight/FlightState.h"
#include "flight/GroundRoll.h"
#include "flight/Wind.h"

namespace {

TEST(StartHeading, IntoTheWindEastOrWestAndEastInCalmAir) {
  struct Case {
    WindSetting wind;
    float heading;
  };
  const Case cases[] = {
      {{0, 0, 0}, kStartHeading},         {{0, 270, 2}, kStartHeading},  // no wind to take off into
      {{4, 90, 0}, kStartHeading},        {{4, 45, 0}, kStartHeading},       {{4, 135, 1}, kStartHeading},
      {{4, 0, 0}, kStartHeading},         {{4, 180, 0}, kStartHeading},  // straight across: as in calm air
      {{4, 270, 0}, kStartHeadingWest},   {{4, 225, 0}, kStartHeadingWest},  {{4, 315, 3}, kStartHeadingWest},
      {{0.5, 350, 0}, kStartHeadingWest}, {{25, 190, 0}, kStartHeadingWest},
  };
  for (const Case& c : cases)
    EXPECT_EQ(StartHeading(c.wind), c.heading) << c.wind.speed << " m/s from " << c.wind.direction;
}

}  // namespace
