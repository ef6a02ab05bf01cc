/*
 * Checks how the flight model corrects and advances an airplane's state. FlightDerivatives takes
 * inputs, ground contact and parameters, fills the rates and also rewrites parts of the state it
 * was given, so the tests read back both. FlightStep moves the state on by a time and keeps it
 * within limits. The flight cases start from a fresh FlightState and set just the fields they are
 * about.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "flight/FlightDynamics.h"

namespace {

// The nearest float to pi/2 lies just above it, so its cosine is about -4.4e-8, a tiny negative
// number rather than zero.
constexpr float kHalfPi = 1.5707964f;

GroundContact InTheAir() {
  GroundContact g;
  g.onGround = 0;
  return g;
}

// Contact on both sides of the origin, at -40 and at 60, is what stands for both ends; one of them
// alone means one end.
GroundContact OnBothEnds() {
  GroundContact g;
  g.onGround = 1;
  g.contactMin = -40;
  g.contactMax = 60;
  return g;
}

void ExpectAllFinite(const FlightVars& v, const char* what) {
  for (std::size_t i = 0; i < FlightVars::kCount; ++i) {
    EXPECT_TRUE(std::isfinite(v[i])) << what << " field " << i;
  }
}

TEST(FlightVars, IndexFollowsTheFieldOrder) {
  FlightVars v;
  for (std::size_t i = 0; i < FlightVars::kCount; ++i) v[i] = static_cast<float>(i);
  EXPECT_EQ(v.vt, 0);
  EXPECT_EQ(v.psi, 5);
  EXPECT_EQ(v.power, 6);
  EXPECT_EQ(v.mom_y, 8);
  EXPECT_EQ(v.pos_z, 12);
  EXPECT_EQ(v.throttle, 13);
  EXPECT_EQ(v.rudder, 16);
}

// The three rates differ, so a mixed-up axis shows. Each deflection is input times rate, halved:
// 10 * 3 / 2 = 15, -4 * 5 / 2 = -10, 2 * 7 / 2 = 7.
TEST(FlightDerivatives, InputsBecomePowerAndDeflections) {
  FlightParams params;
  params.PitchRate = 3.0;
  params.RollRate = 5.0;
  params.YawRate = 7.0;
  FlightState fs;
  fs.state.vt = 10;
  fs.throttleInput = 60;
  fs.elevatorInput = 10;
  fs.aileronInput = -4;
  fs.rudderInput = 2;
  FlightDerivatives(fs, InTheAir(), params);
  EXPECT_EQ(fs.state.power, 60.0f);
  EXPECT_EQ(fs.state.elevator, 15.0f);
  EXPECT_EQ(fs.state.aileron, -10.0f);
  EXPECT_EQ(fs.state.rudder, 7.0f);
  EXPECT_EQ(fs.state.throttle, 0.0f);
}

// A standing airplane (vt = 0, or below it) is treated as moving at 0.1 m/s.
TEST(FlightStep, AirspeedFloor) {
  for (float vt : {0.0f, -5.0f, 0.05f}) {
    FlightState fs;
    fs.state.vt = vt;
    FlightDerivatives(fs, GroundContact{}, FlightParams{});
    EXPECT_EQ(fs.state.vt, 0.1f) << vt;
    ExpectAllFinite(fs.rates, "rates");

    for (double dt : {0.0, 0.025, 0.5}) {
      FlightState step;
      step.state.vt = vt;
      FlightStep(dt, step, GroundContact{}, FlightParams{});
      EXPECT_GE(step.state.vt, 0.1f) << vt << " dt " << dt;
      ExpectAllFinite(step.state, "state");
    }
  }
}

// At a pitch of +-90 degrees the cosine is replaced by +0.001, whatever its
// sign, so the angle rates stay finite and keep the sign of the yaw rate.
TEST(FlightDerivatives, VerticalPitchKeepsAngleRatesFinite) {
  struct Case {
    float theta;
    double phiRate, psiRate;  // with R = 1 and no other rotation
  };
  // With no roll, psi turns at R / cos and phi at R * sin / cos. A cosine of 0.001 makes psi 1 /
  // 0.001 = 1000 at both pitches, while the sine gives phi its sign.
  const Case cases[] = {{kHalfPi, 1000, 1000}, {-kHalfPi, -1000, 1000}};
  for (const Case& c : cases) {
    FlightState fs;
    fs.state.vt = 10;
    fs.state.theta = c.theta;
    fs.state.mom_z = 1;
    FlightDerivatives(fs, InTheAir(), FlightParams{});
    ExpectAllFinite(fs.rates, "rates");
    EXPECT_NEAR(fs.rates.psi, c.psiRate, 0.01) << c.theta;
    EXPECT_NEAR(fs.rates.phi, c.phiRate, 0.01) << c.theta;
  }
}

// The floor holds even with onGround at 0. It also catches a height just above it: 0.245 is pulled
// down to 0.24, while 0.26 stays.
TEST(FlightDerivatives, GroundFloorLiftsTheAirplane) {
  struct Case {
    float posZ, expect;
  };
  // The lowest point 60 model units below the origin: the floor is 0.24 m.
  const Case cases[] = {{0.0f, 0.24f}, {-3.0f, 0.24f}, {0.245f, 0.24f}, {0.26f, 0.26f}, {5.0f, 5.0f}};
  for (const Case& c : cases) {
    FlightState fs;
    fs.state.vt = 5;
    fs.state.pos_z = c.posZ;
    GroundContact g = InTheAir();
    g.modelLowestY = -60;
    FlightDerivatives(fs, g, FlightParams{});
    EXPECT_FLOAT_EQ(fs.state.pos_z, c.expect) << c.posZ;
  }
}

TEST(FlightDerivatives, OnTheGroundAlphaFollowsThePitch) {
  struct Case {
    float theta;
    short onGround;
    float expect;
  };
  // On the ground alpha is the pitch, capped at 5 degrees: 0.2 gives 0.08726646. Far enough down
  // it drops to zero instead of a cap: -0.05 passes, -0.1 gives 0.
  const Case cases[] = {
      {0.2f, 1, 0.08726646f}, {0.03f, 1, 0.03f}, {-0.05f, 1, -0.05f},
      {-0.1f, 1, 0.0f},       {0.2f, 0, 0.3f},  // in the air alpha is its own
  };
  for (const Case& c : cases) {
    FlightState fs;
    fs.state.vt = 5;
    fs.state.alpha = 0.3f;
    fs.state.theta = c.theta;
    GroundContact g;
    g.onGround = c.onGround;
    FlightDerivatives(fs, g, FlightParams{});
    EXPECT_FLOAT_EQ(fs.state.alpha, c.expect) << c.theta << " on ground " << c.onGround;
  }
}

TEST(FlightStep, LimitsAfterTheStep) {
  struct Case {
    float vt, alpha, beta;
    float expectVt, expectAlpha, expectBeta;
  };
  const float third = 1.0471976f, twentieth = 0.15707964f;
  const Case cases[] = {
      {80, 1.2f, 0.3f, 50, third, twentieth},
      {20, -1.2f, -0.3f, 20, -third, -twentieth},
      {20, 0.5f, 0.1f, 20, 0.5f, 0.1f},
  };
  for (const Case& c : cases) {
    FlightState fs;
    fs.state.vt = c.vt;
    fs.state.alpha = c.alpha;
    fs.state.beta = c.beta;
    // A time of zero adds nothing to the state, so the changes come from the limits alone: 50 for
    // vt, 60 degrees for alpha, 9 degrees for beta.
    FlightStep(0.0, fs, InTheAir(), FlightParams{});
    EXPECT_FLOAT_EQ(fs.state.vt, c.expectVt);
    EXPECT_FLOAT_EQ(fs.state.alpha, c.expectAlpha);
    EXPECT_FLOAT_EQ(fs.state.beta, c.expectBeta);
  }
}

TEST(FlightStep, ThrottleFieldIsNeverIntegrated) {
  FlightState fs;
  fs.state.vt = 10;
  fs.rates.throttle = 5;
  FlightStep(1.0, fs, InTheAir(), FlightParams{});
  EXPECT_EQ(fs.state.throttle, 0.0f);
}

// Resting on both ends, nothing lifts the airplane: not a strong pull on the
// elevator at speed, not a nose-up attitude, not a pitch rate.
TEST(FlightDerivatives, BothEndsOnTheGroundNeverClimb) {
  struct Case {
    float vt, theta, momY;
    double elevator;
  };
  const Case cases[] = {
      {30, 0.0f, 0.5f, -50},
      {45, 0.3f, 0.0f, -50},
      {20, 0.6f, 2.0f, 0},
      {10, -0.2f, -1.0f, 50},
  };
  for (const Case& c : cases) {
    FlightState fs;
    fs.state.vt = c.vt;
    fs.state.theta = c.theta;
    fs.state.mom_y = c.momY;
    fs.throttleInput = 100;
    fs.elevatorInput = c.elevator;
    FlightDerivatives(fs, OnBothEnds(), FlightParams{});
    EXPECT_LE(fs.rates.pos_z, 0.0f) << c.vt << " " << c.theta;
    EXPECT_EQ(fs.state.mom_y, 0.0f) << "the pitch rate is held";

    FlightState step = FlightState{};
    step.state = fs.state;
    // The call above has already zeroed mom_y in the copied state, so the pitch rate is put back
    // for the step to deal with.
    step.state.mom_y = c.momY;
    step.throttleInput = 100;
    step.elevatorInput = c.elevator;
    const float before = step.state.pos_z;
    FlightStep(0.025, step, OnBothEnds(), FlightParams{});
    EXPECT_LE(step.state.pos_z, before) << c.vt << " " << c.theta;
  }
}

// Resting on one end, the load turns the airplane about it: on the tail
// (negative z) nose down, on the nose (positive z) nose up.
TEST(FlightDerivatives, OneEndOnTheGroundTurnsThePitch) {
  auto pitchRate = [](short contactMin, short contactMax) {
    FlightState fs;
    fs.state.vt = 8;
    fs.state.theta = 0.1f;
    GroundContact g;
    g.onGround = 1;
    g.contactMin = contactMin;
    g.contactMax = contactMax;
    FlightDerivatives(fs, g, FlightParams{});
    return fs.rates.mom_y;
  };
  // Both contacts at zero leave out the turning load, which gives a baseline for either end. The
  // last check doubles the arm: -80 must turn the nose down harder than -40.
  const float free = pitchRate(0, 0);
  EXPECT_LT(pitchRate(-40, 0), free);
  EXPECT_GT(pitchRate(0, 60), free);
  EXPECT_LT(pitchRate(-80, 0), pitchRate(-40, 0));
}

}  // namespace
